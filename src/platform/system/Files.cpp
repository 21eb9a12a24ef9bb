/*
 * Wraps file-system queries and program launching. The time readers open the file for reading
 * first and give null times when that fails. SetFileDateTime opens the file for writing without
 * creating it. StartProgram and OpenAddress share one function-local hook: while it is set, every
 * request goes to the hook instead of the system.
 */
#include "platform/system/Files.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace sys {

namespace {

// A function-local static exists before its first use, whatever order statics are initialized in.
LaunchHook& launchHook() {
    static LaunchHook hook;
    return hook;
}

bool readable(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

} // namespace

qint64 FileSize(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && info.isFile() ? info.size() : -1;
}

QString NotARegularFile(const QString& path) {
    const QFileInfo info(path);
    // A missing name and a regular file both give an empty answer. QFileInfo follows symbolic
    // links, so a link to a regular file counts as a regular file.
    if (!info.exists() || info.isFile()) return {};
    if (info.isDir()) return QStringLiteral("bir klasör");
#ifndef Q_OS_WIN
    struct stat st {};
    // stat also follows links. When stat fails, or on Windows, anything that is neither a file nor
    // a folder gets the generic description.
    if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return QStringLiteral("bir aygıt");
        if (S_ISFIFO(st.st_mode)) return QStringLiteral("adlandırılmış bir boru (FIFO)");
        if (S_ISSOCK(st.st_mode)) return QStringLiteral("bir soket");
    }
#endif
    return QStringLiteral("başka türden bir nesne");
}

QDateTime FileLastWriteTime(const QString& path) {
    if (!readable(path)) return {};
    return QFileInfo(path).lastModified().toLocalTime();
}

FileTimes GetFileTimes(const QString& path) {
    if (!readable(path)) return {};
    const QFileInfo info(path);
    return {info.birthTime().toLocalTime(), info.lastModified().toLocalTime(), info.lastRead().toLocalTime()};
}

bool SetFileDateTime(const QString& path, const QDateTime& localTime) {
    if (!localTime.isValid()) return false;
    const QTime t = localTime.time();
    // Odd seconds and milliseconds are dropped: 13:45:37.800 becomes 13:45:36.
    const QDateTime even(localTime.date(), QTime(t.hour(), t.minute(), t.second() - t.second() % 2));
    QFile f(path);
    // ExistingOnly keeps a missing path from being created.
    if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) return false;
    return f.setFileTime(even, QFileDevice::FileModificationTime);
}

void setLaunchHook(LaunchHook hook) {
    launchHook() = std::move(hook);
}

bool StartProgram(const QString& program, const QString& parameters, const QString& workingDir,
                  QString* error) {
    if (launchHook()) {
        const bool ok = launchHook()({LaunchRequest::Kind::Program, program, parameters, workingDir});
        if (!ok && error) *error = QStringLiteral("program başlatılamadı");
        return ok;
    }
    QProcess p;
    p.setProgram(program);
    p.setWorkingDirectory(workingDir);
#ifdef Q_OS_WIN
    // the text goes on as typed, the way the shell would hand it over
    p.setNativeArguments(parameters);
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = SW_SHOWNORMAL;
    });
#else
    // Quoting is shell-like, so a quoted path with spaces stays one argument.
    p.setArguments(QProcess::splitCommand(parameters));
#endif
    // A detached start lets the program outlive this QProcess, which is destroyed on return.
    const bool ok = p.startDetached();
    if (!ok && error) *error = p.errorString();
    return ok;
}

bool OpenAddress(const QString& address) {
    if (launchHook()) return launchHook()({LaunchRequest::Kind::Address, address, {}, {}});
    // handed on as it is: fromUserInput would trim and guess a scheme
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

} // namespace sys

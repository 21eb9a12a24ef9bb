/*
 * Sends every message and question through ask(). ask() echoes the text on standard error, then
 * hands it to the sink that setMessageSink installed, or to the default sink. The default sink
 * builds a box with makeMessageBox over messageOwner, runs it, and turns the button that was
 * pressed into true or false.
 */
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

namespace ui {

namespace {

MessageSink& currentSink() {
    // Starts empty; ask() treats an empty sink as "use the default", which is how an empty
    // setMessageSink restores it.
    static MessageSink sink;
    return sink;
}

bool ask(MessageKind kind, const QString& text) {
    // Support staff see on standard error what a user saw.
    const char* tag = kind == MessageKind::Plain ? "mesaj" : "soru";
    // Newlines become spaces so each message stays on one line: "A\nB" prints as "TarvoAntrepo
    // mesaj: A B".
    std::fprintf(stderr, "TarvoAntrepo %s: %s\n", tag, qPrintable(QString(text).replace(u'\n', u' ')));
    std::fflush(stderr);
    const MessageSink& s = currentSink();
    return s ? s(kind, text) : defaultMessageSink()(kind, text);
}

} // namespace

MessageSink defaultMessageSink() {
    return [](MessageKind kind, const QString& text) {
        // A console-only QCoreApplication gives false, even for a plain message.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return false; // no GUI: nothing can be answered
        // Without a screen (offscreen, minimal) nobody could press OK: the text on standard
        // error is all there is, and a question counts as not answered.
        const QString platform = QGuiApplication::platformName();
        if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
            return kind == MessageKind::Plain;
        const std::unique_ptr<QMessageBox> box = makeMessageBox(kind, text, messageOwner());
        const int answer = box->exec();
        // A plain message counts as true however the box is closed; for a question, Escape or
        // Cancel or No gives false.
        return kind == MessageKind::Plain || answer == QMessageBox::Ok || answer == QMessageBox::Yes;
    };
}

QWidget* messageOwner() {
    // The modal widget is tried first because it can be on top before it becomes the active
    // window.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return QApplication::activeWindow();
}

std::unique_ptr<QMessageBox> makeMessageBox(MessageKind kind, const QString& text, QWidget* owner) {
    auto box = std::make_unique<QMessageBox>(owner);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(text);
    box->setIcon(QMessageBox::NoIcon);
    switch (kind) {
    case MessageKind::Plain:
        box->setStandardButtons(QMessageBox::Ok);
        box->button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
        break;
    case MessageKind::OkCancel:
    case MessageKind::OkCancelDefaultCancel:
        box->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box->button(QMessageBox::Ok)->setText(QStringLiteral("Tamam"));
        box->button(QMessageBox::Cancel)->setText(QStringLiteral("İptal"));
        box->setDefaultButton(kind == MessageKind::OkCancel ? QMessageBox::Ok : QMessageBox::Cancel);
        break;
    case MessageKind::YesNo:
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        // The & marks give Yes and No keyboard mnemonics; the Tamam and İptal buttons get none.
        box->button(QMessageBox::Yes)->setText(QStringLiteral("&Evet"));
        box->button(QMessageBox::No)->setText(QStringLiteral("&Hayır"));
        break;
    }
    return box;
}

void setMessageSink(MessageSink sink) {
    currentSink() = std::move(sink);
}

void ShowMessage(const QString& text) {
    ask(MessageKind::Plain, text);
}

bool ConfirmOkCancel(const QString& text) {
    return ask(MessageKind::OkCancel, text);
}

bool ConfirmYesNo(const QString& text) {
    return ask(MessageKind::YesNo, text);
}

bool ConfirmOkCancelDefaultCancel(const QString& text) {
    return ask(MessageKind::OkCancelDefaultCancel, text);
}

} // namespace ui

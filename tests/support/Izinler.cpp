/*
 * On Linux, drops the capabilities in kHaklar from the calling thread's effective set for the life
 * of an IzinlereBagli and raises them again from the permitted set afterwards, through the raw
 * capget and capset calls; on other systems the constructor and destructor do nothing.
 */
#include "support/Izinler.h"

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace testing {

#ifdef __linux__
namespace {

constexpr unsigned kHaklar[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

bool oku(__user_cap_header_struct& h, __user_cap_data_struct (&d)[2]) {
    // Version 3 of the header goes with two data words, covering capability numbers 0 to 63; pid 0
    // is the calling thread.
    h = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &h, d) == 0;
}

// Into or out of the effective set of this thread; they stay in the permitted set.
bool ayarla(bool etkin) {
    __user_cap_header_struct h{};
    __user_cap_data_struct d[2]{};
    if (!oku(h, d)) return false;
    for (unsigned c : kHaklar) {
        // Capability number c sits in word c / 32 at bit c % 32.
        const unsigned bit = 1u << (c % 32);
        if (etkin)
            d[c / 32].effective |= d[c / 32].permitted & bit;
        else
            d[c / 32].effective &= ~bit;
    }
    return ::syscall(SYS_capset, &h, d) == 0;
}

bool etkinVar() {
    __user_cap_header_struct h{};
    __user_cap_data_struct d[2]{};
    if (!oku(h, d)) return false;
    for (unsigned c : kHaklar)
        if (d[c / 32].effective & (1u << (c % 32))) return true;
    return false;
}

} // namespace

IzinlereBagli::IzinlereBagli() {
    if (!etkinVar()) return;
    m_birakildi = ayarla(false);
    // gecerli turns false only when a drop was tried and either capset failed or one of the rights
    // is still effective afterwards.
    m_gecerli = m_birakildi && !etkinVar();
}

IzinlereBagli::~IzinlereBagli() {
    // Only rights this object dropped are raised again, and only those still in the permitted set.
    if (m_birakildi) ayarla(true);
}
#else
IzinlereBagli::IzinlereBagli() = default;
IzinlereBagli::~IzinlereBagli() = default;
#endif

} // namespace testing

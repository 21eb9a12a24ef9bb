#pragma once

namespace testing {

// While it lives, the calling thread is held to the files' permissions even when the tests
// run as root: the rights to pass over them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH,
// CAP_FOWNER) leave its effective set, and come back when it goes. SQLite runs on that
// thread, so a file or folder without write permission is one it cannot write. Without
// those rights to begin with (an ordinary user) it changes nothing.
class IzinlereBagli {
public:
    IzinlereBagli();
    ~IzinlereBagli();
    IzinlereBagli(const IzinlereBagli&) = delete;
    IzinlereBagli& operator=(const IzinlereBagli&) = delete;
    // False when the rights were held and could not be dropped: the test cannot show anything.
    bool gecerli() const { return m_gecerli; }

private:
    bool m_gecerli = true;
    bool m_birakildi = false;
};

} // namespace testing

// Preloaded into a program under test (LD_PRELOAD) to give it the kernel
// time-keeping state a test needs: VK_FAKE_MAXERROR_US and VK_FAKE_ESTERROR_US
// stand for the kernel's maximum and estimated error. Without them the real
// call answers. Only reads are faked; a call that would change the clock is
// refused.
#include <dlfcn.h>
#include <sys/timex.h>

#include <cerrno>
#include <cstdlib>

extern "C" int adjtimex(struct timex* buffer) {
    const char* maxError = std::getenv("VK_FAKE_MAXERROR_US");
    if (!maxError) {
        using Real = int (*)(struct timex*);
        static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "adjtimex"));
        if (!real) {
            errno = ENOSYS;
            return -1;
        }
        return real(buffer);
    }
    if (buffer->modes != 0) {
        errno = EPERM;
        return -1;
    }
    const char* estError = std::getenv("VK_FAKE_ESTERROR_US");
    buffer->maxerror = std::strtol(maxError, nullptr, 10);
    buffer->esterror = estError ? std::strtol(estError, nullptr, 10) : 0;
    buffer->status = buffer->maxerror >= 16'000'000 ? STA_UNSYNC : 0;
    return buffer->maxerror >= 16'000'000 ? TIME_ERROR : TIME_OK;
}

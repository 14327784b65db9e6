// What a person reads when a serial device cannot be opened: the system's
// reason, and for a device they may not use, the group that owns it and how
// to join it.
#include "link/SerialTransport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <grp.h>
#include <string>
#include <unistd.h>

TEST(SerialPortErrors, APermissionProblemNamesTheOwningGroupAndTheRemedy)
{
    // A device owned by a group of its own, as udev makes /dev/ttyUSB0 (the
    // test runs as whoever it runs as, so the refusal itself is supplied).
    const group* pGroup = getgrnam("dialout");
    if (!pGroup)
        pGroup = getgrnam("uucp");
    if (!pGroup)
        GTEST_SKIP() << "no dialout or uucp group on this machine";
    char path[] = "/tmp/serdeck-tty-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const bool bOwned = chown(path, static_cast<uid_t>(-1), pGroup->gr_gid) == 0;
    const std::string group = pGroup->gr_name;
    if (bOwned) {
        for (int error : {EACCES, EPERM}) {
            const std::string text = serdeck::OpenErrorText(path, error);
            EXPECT_NE(text.find("permission denied"), std::string::npos) << text;
            EXPECT_NE(text.find("group \"" + group + "\""), std::string::npos) << text;
            EXPECT_NE(text.find("usermod -aG " + group), std::string::npos) << text;
        }
    }
    std::remove(path);
    if (!bOwned)
        GTEST_SKIP() << "cannot give the test file to group " << group;
}

TEST(SerialPortErrors, OtherFailuresSayWhatTheSystemSays)
{
    struct Case {
        const char* path;
        int error;
        const char* expected;
    };
    for (const Case c : {Case{"/nonexistent/ttyUSB0", ENOENT, "No such file or directory."},
                         Case{"/dev/ttyS0", EBUSY, "Device or resource busy."},
                         // A device of root's group: no group to join.
                         Case{"/", EACCES, "permission denied. You may not use this device"}}) {
        const std::string text = serdeck::OpenErrorText(c.path, c.error);
        EXPECT_EQ(text.rfind(c.expected, 0), 0u) << text;
    }
}

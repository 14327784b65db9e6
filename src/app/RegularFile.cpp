#include "app/RegularFile.h"

#include "app/FileName.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool OpenRegularFile(QFile* pFile, const QString& path, QIODevice::OpenMode mode)
{
    pFile->close();
    const QByteArray name = FileNameToBytes(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    const int nStatus = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || nStatus < 0
        || ::fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    pFile->setFileName(path);
    if (!pFile->open(fd, (mode & QIODevice::Unbuffered) | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

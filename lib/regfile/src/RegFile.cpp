#include "regfile/RegFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <QHash>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace regfile {

namespace {

// Far beyond any settings file; a bigger one is not read into memory.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
constexpr int kLockTimeoutMs = 5000;
constexpr auto kLockPollPause = std::chrono::milliseconds(10);

enum class FileState { Missing, Readable, Unreadable, TooLarge };

struct LoadedFile {
    FileState state = FileState::Missing;
    RegDocument doc;
    int nError = 0; // errno for Unreadable
};

int errnoFor(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::NoError:
        return 0;
    case QFileDevice::PermissionsError:
    case QFileDevice::OpenError:
        return EACCES;
    default:
        return EIO;
    }
}

LoadedFile load(const QString& filePath)
{
    LoadedFile loaded;
    QFile file(filePath);
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.state = FileState::Unreadable;
        loaded.nError = errnoFor(file.error());
        return loaded;
    }
    if (file.size() > kMaxFileSize) {
        loaded.state = FileState::TooLarge;
        return loaded;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        loaded.state = FileState::Unreadable;
        loaded.nError = errnoFor(file.error());
        return loaded;
    }
    loaded.state = FileState::Readable;
    loaded.doc = RegDocument::parse(bytes);
    return loaded;
}

// Renames a damaged file out of the way; never replaces an older copy.
bool moveAside(const QString& filePath)
{
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    const QString base = filePath + u".damaged-"_s + stamp;
    for (int n = 0; n < 100; ++n) {
        const QString target = n == 0 ? base : base + u'-' + QString::number(n);
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(filePath, target))
            return true;
    }
    return false;
}

bool apply(RegDocument& doc, const RegChange& change)
{
    switch (change.op) {
    case RegChange::Op::SetValue:
        return doc.setValue(change.keyPath, change.valueName, change.value);
    case RegChange::Op::DeleteValue:
        return doc.deleteValue(change.keyPath, change.valueName);
    case RegChange::Op::CreateKey:
        return doc.createKey(change.keyPath);
    case RegChange::Op::DeleteKey:
        return doc.deleteKey(change.keyPath);
    }
    return false;
}

bool isWritablePath(const RegChange& change)
{
    const QString path = RegDocument::normalizeKeyPath(change.keyPath);
    const bool bBreak = path.contains(u'\n') || path.contains(u'\r') || change.valueName.contains(u'\n')
                        || change.valueName.contains(u'\r');
    return path.startsWith(u"HKEY_", Qt::CaseInsensitive) && !bBreak;
}

// QLockFile's own wait doubles its pause up to seconds, so behind a queue of
// writers it looks only a few times before the timeout and loses to every
// writer that came later. A short, even pause keeps its chances.
bool lockWithin(QLockFile& lock, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (lock.tryLock(0))
            return true;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(kLockPollPause);
    }
}

// Threads of one process queue here instead of polling the lock file.
std::mutex& writerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// What stat() says of a file: every write here replaces the file by a
// rename (a new inode), and any other change moves its times.
struct FileIdentity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileIdentity& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
               && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
               && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// Readers share the last parse of each file while the file stays the same:
// parsing it again for every value made reading a window's few dozen
// settings cost more than drawing the window.
std::shared_ptr<const RegDocument> readCurrent(const QString& filePath)
{
    struct Entry {
        FileIdentity id;
        std::shared_ptr<const RegDocument> doc;
    };
    // File times move in clock ticks: a file changed within a tick of being
    // read may change again unseen, so such a parse is not kept.
    constexpr int64_t kTickMarginNs = 50'000'000;
    static std::mutex mutex;
    static QHash<QString, Entry> cache;

    struct stat st {};
    // Taken before the file is read: a file replaced in between is read
    // again next time, never kept under the new file's identity.
    if (::stat(QFile::encodeName(filePath).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::make_shared<const RegDocument>(load(filePath).doc);
    const FileIdentity id{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    {
        std::lock_guard guard(mutex);
        const auto it = cache.constFind(filePath);
        if (it != cache.constEnd() && it->id == id)
            return it->doc;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto ns = [](const timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    const bool bSettled = ns(now) - ns(id.mtime) > kTickMarginNs;
    LoadedFile loaded = load(filePath);
    auto doc = std::make_shared<const RegDocument>(std::move(loaded.doc));
    if (loaded.state == FileState::Readable && bSettled) {
        std::lock_guard guard(mutex);
        cache.insert(filePath, Entry{id, doc});
    }
    return doc;
}

} // namespace

RegDocument readDocument(const QString& filePath) { return *readCurrent(filePath); }

std::optional<RegValue> readValue(const QString& filePath, const QString& keyPath, const QString& valueName)
{
    return readCurrent(filePath)->value(keyPath, valueName);
}

std::optional<QString> readString(const QString& filePath, const QString& keyPath, const QString& valueName)
{
    const auto value = readValue(filePath, keyPath, valueName);
    return value ? value->toString() : std::nullopt;
}

std::optional<qint32> readDword(const QString& filePath, const QString& keyPath, const QString& valueName)
{
    const auto value = readValue(filePath, keyPath, valueName);
    return value ? value->toDword() : std::nullopt;
}

bool keyExists(const QString& filePath, const QString& keyPath) { return readCurrent(filePath)->hasKey(keyPath); }

std::optional<QString> readUserString(const QString& keyPathBelowUser, const QString& valueName)
{
    return readString(userFilePath(), QString::fromUtf16(kCurrentUser) + u'\\' + keyPathBelowUser, valueName);
}

int applyChanges(const QString& filePath, const QList<RegChange>& changes)
{
    for (const RegChange& change : changes) {
        if (!isWritablePath(change))
            return EINVAL;
    }

    std::lock_guard guard(writerMutex());

    std::error_code ec;
    const auto folder = std::filesystem::path(QFile::encodeName(QFileInfo(filePath).absolutePath()).toStdString());
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return ec.value();

    QLockFile lock(filePath + u".lock"_s);
    if (!lockWithin(lock, kLockTimeoutMs))
        return lock.error() == QLockFile::PermissionError ? EACCES : ENOLCK;

    // Re-read under the lock: another process may have written since.
    LoadedFile loaded = load(filePath);
    if (loaded.state == FileState::Unreadable)
        return loaded.nError ? loaded.nError : EIO;

    bool bChanged = false;
    for (const RegChange& change : changes)
        bChanged = apply(loaded.doc, change) || bChanged;

    const bool bDamaged =
        loaded.state == FileState::TooLarge || (loaded.state == FileState::Readable && loaded.doc.isDamaged());
    if (bDamaged) {
        if (!moveAside(filePath))
            return EACCES;
        bChanged = true;
    }
    if (!bChanged)
        return 0;

    QSaveFile out(filePath);
    if (!out.open(QIODevice::WriteOnly))
        return errnoFor(out.error());
    const QByteArray bytes = loaded.doc.toBytes();
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return EIO;
    }
    if (!out.commit())
        return errnoFor(out.error()) ? errnoFor(out.error()) : EIO;
    return 0;
}

int writeValue(const QString& filePath, const QString& keyPath, const QString& valueName, const RegValue& value)
{
    return applyChanges(filePath, {RegChange{RegChange::Op::SetValue, keyPath, valueName, value}});
}

int writeDword(const QString& filePath, const QString& keyPath, const QString& valueName, qint32 value)
{
    return writeValue(filePath, keyPath, valueName, RegValue::fromDword(value));
}

int writeString(const QString& filePath, const QString& keyPath, const QString& valueName, const QString& text)
{
    return writeValue(filePath, keyPath, valueName, RegValue::fromString(text));
}

int createKey(const QString& filePath, const QString& keyPath)
{
    return applyChanges(filePath, {RegChange{RegChange::Op::CreateKey, keyPath, {}, {}}});
}

int deleteValue(const QString& filePath, const QString& keyPath, const QString& valueName)
{
    return applyChanges(filePath, {RegChange{RegChange::Op::DeleteValue, keyPath, valueName, {}}});
}

} // namespace regfile

#include "deck/SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <set>

#include <unistd.h>

namespace {

QString ReadLine(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}

bool Accessible(const QString& strPath) { return ::access(QFile::encodeName(strPath).constData(), R_OK | W_OK) == 0; }

// Kernel names in their natural order: ttyUSB2 before ttyUSB10.
std::vector<QString> Numbered(const QString& strDevRoot, const QString& strPrefix)
{
    const QStringList names = QDir(strDevRoot).entryList({strPrefix + QStringLiteral("*")}, QDir::System | QDir::Files);
    std::vector<std::pair<int, QString>> found;
    for (const QString& name : names) {
        bool bOk = false;
        const int n = name.mid(strPrefix.size()).toInt(&bOk);
        if (bOk)
            found.emplace_back(n, name);
    }
    std::sort(found.begin(), found.end());
    std::vector<QString> result;
    for (const auto& [n, name] : found)
        result.push_back(name);
    return result;
}

// The USB device above a tty in sysfs says who made the adapter.
QString UsbDescription(const QString& strSysRoot, const QString& strName)
{
    QString dir =
        QFileInfo(strSysRoot + QStringLiteral("/class/tty/") + strName + QStringLiteral("/device")).canonicalFilePath();
    for (int level = 0; level < 5 && !dir.isEmpty(); ++level) {
        const QString product = ReadLine(dir + QStringLiteral("/product"));
        if (!product.isEmpty()) {
            const QString maker = ReadLine(dir + QStringLiteral("/manufacturer"));
            return maker.isEmpty() || product.startsWith(maker) ? product : maker + QLatin1Char(' ') + product;
        }
        dir = QFileInfo(dir).path();
    }
    return QString();
}

} // namespace

QString DescriptionOfByIdName(const QString& strName)
{
    QString text = strName;
    static const QRegularExpression kBus(QStringLiteral("^(usb|pci|platform)-"));
    static const QRegularExpression kInterface(QStringLiteral("-if[0-9A-Fa-f]+(-port[0-9]+)?$"));
    text.remove(kBus);
    text.remove(kInterface);
    text.replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.trimmed();
}

std::vector<SerialPortEntry> ListSerialPorts(const QString& strDevRoot, const QString& strSysRoot)
{
    std::vector<SerialPortEntry> entries;
    std::set<QString> reached; // kernel devices already listed through a by-id name

    const QDir byId(strDevRoot + QStringLiteral("/serial/by-id"));
    for (const QString& name : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString path = byId.filePath(name);
        const QString target = QFileInfo(path).canonicalFilePath();
        if (target.isEmpty())
            continue; // a link to a device that is gone
        reached.insert(QFileInfo(target).fileName());
        QString description = DescriptionOfByIdName(name);
        const QString usb = UsbDescription(strSysRoot, QFileInfo(target).fileName());
        if (!usb.isEmpty() && !description.contains(usb, Qt::CaseInsensitive))
            description = usb + QStringLiteral(" (") + description + QLatin1Char(')');
        entries.push_back({path, description, Accessible(path)});
    }

    for (const QString& prefix : {QStringLiteral("ttyUSB"), QStringLiteral("ttyACM"), QStringLiteral("ttyS")}) {
        for (const QString& name : Numbered(strDevRoot, prefix)) {
            if (reached.count(name))
                continue;
            const QString sys = strSysRoot + QStringLiteral("/class/tty/") + name;
            // Every machine has ttyS0 to ttyS31; a type of 0 means no UART.
            if (prefix == QLatin1String("ttyS") && QFileInfo::exists(sys)
                && ReadLine(sys + QStringLiteral("/type")) == QLatin1String("0"))
                continue;
            const QString path = strDevRoot + QLatin1Char('/') + name;
            QString description = UsbDescription(strSysRoot, name);
            if (description.isEmpty() && prefix == QLatin1String("ttyS"))
                description = QStringLiteral("serial port");
            entries.push_back({path, description, Accessible(path)});
        }
    }
    return entries;
}

std::vector<SerialPortEntry> ListSerialPorts()
{
    QString root = qEnvironmentVariable("OSTREL_DEV_ROOT");
    if (root.isEmpty())
        root = QStringLiteral("/dev");
    return ListSerialPorts(root, QStringLiteral("/sys"));
}

#include "app/BatchCommandLine.h"

namespace {

const QString kBatchCapture = QStringLiteral("--batch-capture");
const QString kDeck = QStringLiteral("--deck");
const QString kTape = QStringLiteral("--tape");

bool ParseDeck(const QString& value, HeadlessBatchOptions* pOptions)
{
    if (value == QStringLiteral("virtual")) {
        pOptions->deck = HeadlessBatchOptions::Deck::Virtual;
        return true;
    }
    if (value.startsWith(QStringLiteral("serial:")) && value.size() > 7) {
        pOptions->deck = HeadlessBatchOptions::Deck::Serial;
        pOptions->strSerialPath = value.mid(7);
        return true;
    }
    return false;
}

} // namespace

bool IsBatchCaptureCommand(const QStringList& args)
{
    for (const QString& arg : args)
        if (arg == kBatchCapture || arg.startsWith(kBatchCapture + u'='))
            return true;
    return false;
}

bool ParseBatchCaptureArgs(const QStringList& args, HeadlessBatchOptions* pOptions, QString* pstrError)
{
    HeadlessBatchOptions options;
    bool bList = false;
    bool bDeck = false;
    bool bTape = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // "--name value" or "--name=value".
        auto value = [&](const QString& name, QString* pValue) {
            if (arg.startsWith(name + u'=')) {
                *pValue = arg.mid(name.size() + 1);
                return true;
            }
            // An option is never taken as the value of the one before it.
            if (arg != name || i + 1 >= args.size() || args[i + 1].startsWith(QStringLiteral("--")))
                return false;
            *pValue = args[++i];
            return true;
        };
        QString text;
        if (arg == kBatchCapture || arg.startsWith(kBatchCapture + u'=')) {
            if (bList) {
                *pstrError = QStringLiteral("only one batch list can be given");
                return false;
            }
            if (!value(kBatchCapture, &text) || text.isEmpty()) {
                *pstrError = QStringLiteral("--batch-capture needs a batch list (.cbl, .edl, .csv)");
                return false;
            }
            options.strList = text;
            bList = true;
        } else if (arg == kDeck || arg.startsWith(kDeck + u'=')) {
            if (bDeck || !value(kDeck, &text) || !ParseDeck(text, &options)) {
                *pstrError = QStringLiteral("--deck takes \"virtual\" or \"serial:PATH\", once");
                return false;
            }
            bDeck = true;
        } else if (arg == kTape || arg.startsWith(kTape + u'=')) {
            if (bTape || !value(kTape, &text) || text.trimmed().isEmpty()) {
                *pstrError = QStringLiteral("--tape takes the name of the tape in the deck, once");
                return false;
            }
            options.strTape = text.trimmed();
            bTape = true;
        } else {
            *pstrError = QStringLiteral("unknown argument \"%1\"").arg(arg);
            return false;
        }
    }
    if (!bList) {
        *pstrError = QStringLiteral("no batch list given");
        return false;
    }
    *pOptions = options;
    return true;
}

QString BatchCaptureUsage()
{
    return QStringLiteral("usage: ostrel --batch-capture LIST [--deck virtual|serial:PATH] [--tape NAME]");
}

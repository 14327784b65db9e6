#include "batch/BatchListFile.h"

#include "app/RegularFile.h"
#include "batch/CsvFormat.h"
#include "batch/EdlFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

BatchListFormat BatchListFormatOf(const QString& strPath)
{
    const QString strSuffix = QFileInfo(strPath).suffix().toLower();
    if (strSuffix == QLatin1String("edl"))
        return BatchListFormat::Edl;
    if (strSuffix == QLatin1String("csv"))
        return BatchListFormat::Csv;
    if (strSuffix == QLatin1String("tsv") || strSuffix == QLatin1String("txt") || strSuffix == QLatin1String("tab"))
        return BatchListFormat::Tsv;
    return BatchListFormat::Cbl;
}

QString SafeClipBaseName(const QString& strName)
{
    // Editing programs name a clip by its media file; the capture gets the
    // batch's own extension.
    static const QStringList kMediaExtensions = {QStringLiteral("mov"),  QStringLiteral("mp4"), QStringLiteral("mxf"),
                                                 QStringLiteral("avi"),  QStringLiteral("mkv"), QStringLiteral("mts"),
                                                 QStringLiteral("m2ts"), QStringLiteral("mpg"), QStringLiteral("mpeg"),
                                                 QStringLiteral("m2p"),  QStringLiteral("m2v"), QStringLiteral("mpv"),
                                                 QStringLiteral("dv"),   QStringLiteral("wav"), QStringLiteral("mp3")};
    QString strBase = strName.trimmed();
    const qsizetype nDot = strBase.lastIndexOf(u'.');
    if (nDot > 0 && kMediaExtensions.contains(strBase.mid(nDot + 1), Qt::CaseInsensitive))
        strBase.truncate(nDot);
    QString s;
    s.reserve(strBase.size());
    for (const QChar c : strBase)
        s += (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) ? QChar(u'_') : c;
    s = s.trimmed();
    while (s.startsWith(u'.'))
        s[0] = u'_';
    return s.left(CBatchList::kMaxBaseName);
}

BatchListLoad LoadBatchListFile(CBatchList& list, const QString& strPath, const CBatchList::MessageSink& message)
{
    BatchListLoad load;
    const BatchListFormat format = BatchListFormatOf(strPath);
    if (format == BatchListFormat::Cbl) {
        list.SetTitle({});
        list.SetTape({});
        const int nAdded = list.LoadList(strPath, message);
        load.bOpened = nAdded >= 0;
        load.nAdded = std::max(0, nAdded);
        return load;
    }

    QFile file;
    if (!OpenRegularFile(&file, strPath))
        return load;
    load.bOpened = true;
    const QString strText = QString::fromUtf8(file.readAll());
    const ClipListImport imported =
        format == BatchListFormat::Edl ? ReadEdl(strText, list.Fps()) : ReadCsv(strText, list.Fps());
    load.strError = imported.strError;
    load.nAudioOnly = imported.nAudioOnly;
    for (const ImportIssue& issue : imported.skipped)
        load.reasons.append(QStringLiteral("line %1: %2").arg(issue.nLine).arg(issue.strReason));
    load.nSkipped = static_cast<int>(imported.skipped.size());

    list.SetTitle(imported.strTitle);
    QString strTape;
    for (const ImportedClip& clip : imported.clips)
        if (strTape.isEmpty())
            strTape = clip.strReel.trimmed();
    list.SetTape(strTape);

    // Clips without a name of their own go on from the name the list had.
    const QString strFirstName = list.BaseName();
    for (const ImportedClip& clip : imported.clips) {
        QString strName = SafeClipBaseName(clip.strName);
        if (strName.isEmpty())
            strName = strFirstName;
        list.SetBaseName(strName);
        list.SetInFrames(clip.nIn);
        list.SetOutFrames(clip.nOut);
        if (!list.PutClip(load.nAdded, true, {})) {
            load.reasons.append(QStringLiteral("line %1: Out is before In").arg(clip.nLine));
            ++load.nSkipped;
            continue;
        }
        list.SetRowTape(load.nAdded, clip.strReel, clip.strComment);
        if (list.IsOtherTape(load.nAdded))
            ++load.nOtherTape;
        ++load.nAdded;
    }
    return load;
}

bool SaveBatchListFile(const CBatchList& list, const QString& strPath)
{
    const BatchListFormat format = BatchListFormatOf(strPath);
    if (format == BatchListFormat::Cbl)
        return list.SaveList(strPath);
    const QString strTitle = list.Title().isEmpty() ? QFileInfo(strPath).completeBaseName() : list.Title();
    QString strText;
    if (format == BatchListFormat::Edl)
        strText = WriteEdl(strTitle, list.Rows(), list.Tape(), list.Fps());
    else
        strText =
            WriteCsv(strTitle, list.Rows(), list.Tape(), list.Fps(), format == BatchListFormat::Tsv ? u'\t' : u',');
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(strText.toUtf8());
    return file.commit();
}

QString BatchListLoadSummary(const BatchListLoad& load, const QString& strTape)
{
    if (!load.strError.isEmpty())
        return QStringLiteral("The list could not be loaded: %1.").arg(load.strError);
    if (load.nSkipped == 0 && load.nAudioOnly == 0 && load.nOtherTape == 0)
        return {};
    const auto count = [](int n, const char* pszOne, const char* pszMany) {
        return n == 1 ? QString::fromLatin1(pszOne) : QString::fromLatin1(pszMany).arg(n);
    };
    QString strText = count(load.nAdded, "1 clip loaded", "%1 clips loaded") + QStringLiteral(", ")
                      + (load.nSkipped == 0 ? QStringLiteral("no row skipped")
                                            : count(load.nSkipped, "1 row skipped", "%1 rows skipped"))
                      + u'.';
    if (load.nAudioOnly > 0)
        strText += u'\n' + count(load.nAudioOnly, "1 audio-only event left out.", "%1 audio-only events left out.");
    if (load.nOtherTape > 0)
        strText += u'\n'
                   + count(load.nOtherTape, "1 clip is on another tape than \"%2\": it is marked",
                           "%1 clips are on other tapes than \"%2\": they are marked")
                         .replace(QStringLiteral("%2"), strTape)
                   + QStringLiteral(" and captured only when you confirm the change of tape.");
    if (!load.reasons.isEmpty()) {
        strText += u'\n';
        for (qsizetype i = 0; i < load.reasons.size() && i < kShownReasons; ++i)
            strText += u'\n' + load.reasons[i];
        if (load.reasons.size() > kShownReasons)
            strText += QStringLiteral("\n... and %1 more.").arg(load.reasons.size() - kShownReasons);
    }
    return strText;
}

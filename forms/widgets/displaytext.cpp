/*
 * Turns name bytes into text and back, and formats sizes. Latin-1 is the last resort for names
 * because it gives every byte a character and cannot fail.
 */
#include "forms/widgets/displaytext.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>

QString displayText(const std::string &bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless makes a sequence cut off at the end an error: "caf" plus byte 0xE9 fails here and
    // is shown as "café" through Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string typedBytes(const QString &text)
{
    return text.toStdString();
}

std::string diskPath(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

QString sizeText(std::uint64_t bytes)
{
    const QLocale locale;
    // SI units start at 1000, so 999 stays "999 bytes".
    if (bytes < 1000)
        return locale.toString(static_cast<qulonglong>(bytes)) + QLatin1String(bytes == 1 ? " byte" : " bytes");
    return locale.formattedDataSize(static_cast<qint64>(bytes), 1, QLocale::DataSizeSIFormat);
}

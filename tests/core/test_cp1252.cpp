// The Windows-1252 table, checked once against a source of its own: the system's iconv.
#include "CoreSupport.h"
#include "sources/Cp1252.h"

#include <QProcess>

TEST(Cp1252, AgreesWithTheSystemsConverter) {
    // The five bytes the code page leaves undefined, which iconv refuses, keep their own code.
    const QList<int> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    QByteArray bytes;
    for (int b = 1; b < 256; ++b)
        if (!undefined.contains(b)) bytes += char(b);
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {"-f", "WINDOWS-1252", "-t", "UTF-8"});
    ASSERT_TRUE(iconv.waitForStarted()) << "iconv is missing";
    iconv.write(bytes);
    iconv.closeWriteChannel();
    ASSERT_TRUE(iconv.waitForFinished());
    ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().constData();
    EXPECT_EQ(fromCp1252(bytes), QString::fromUtf8(iconv.readAllStandardOutput()));
    for (int b : undefined)
        EXPECT_EQ(cp1252Char(uchar(b)), QChar(char16_t(b))) << b;
    // And back: what the code page holds returns to its byte, the rest becomes "?".
    EXPECT_EQ(toCp1252(fromCp1252(bytes)), bytes);
    EXPECT_EQ(toCp1252(QStringLiteral("\u0109\u20AC")), QByteArray("?\x80"));
}

#include <algorithm>

#include <QBuffer>
#include <QPainter>
#include <QStringList>
#include <QSvgGenerator>
#include <QTest>
#include <QXmlStreamReader>

#include "core/report/DisplayPictureSvg.h"
#include "gui/display/DisplayPicture.h"
#include "support/PrintedExperiment.h"

using talvane::testing::PrintedExperiment;

namespace {

// The words of an SVG drawing, each trimmed, sorted.
QStringList Words(const QByteArray& svg) {
    QStringList words;
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"text") {
            const QString text =
                reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
            if (!text.isEmpty())
                words.append(text);
        }
    }
    if (reader.hasError())
        words.append(QStringLiteral("XML error: ") + reader.errorString());
    words.sort();
    return words;
}

}  // namespace

// The browser edition's picture (the core's SVG, without font metrics) says what the window's
// says: the same channel name, time labels and calibration bars, fitted to the same size.
class DisplayPictureSvgWidgetTest : public QObject {
    Q_OBJECT

  private slots:
    void theWordsAreTheWindowsPictures_data() {
        QTest::addColumn<QSize>("size");
        for (QSize size : {QSize(640, 400), QSize(1000, 700), QSize(320, 200), QSize(220, 120)})
            QTest::addRow("%dx%d", size.width(), size.height()) << size;
    }

    void theWordsAreTheWindowsPictures() {
        QFETCH(QSize, size);
        // Before the first record: no scales, whose crowding depends on the type's widths.
        PrintedExperiment run;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(size);
        generator.setViewBox(QRect(QPoint(0, 0), size));
        generator.setResolution(96);
        QPainter painter(&generator);
        talvane::DrawDisplayPicture(painter, size, run.experiment, run.views);
        painter.end();

        const QStringList window = Words(buffer.data());
        const QStringList core = Words(QByteArray::fromStdString(
            talvane::DisplayPictureSvg(run.experiment, run.views, size.width(), size.height())));
        QVERIFY2(window.contains(QStringLiteral("1.0 ms")) || size.width() < 400,
                 qPrintable(window.join(u'|')));
        QCOMPARE(core, window);
    }
};

QTEST_MAIN(DisplayPictureSvgWidgetTest)
#include "DisplayPictureSvgWidgetTest.moc"

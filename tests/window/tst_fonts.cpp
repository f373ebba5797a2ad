// The window's texts on a computer that has neither the design's typefaces nor the IPA fonts
// standing in for them. Run with a fontconfig configuration limited to DejaVu, and once more
// with Droid Sans Fallback beside it: the window's own font subsets must then show every text
// in Japanese, without a missing-glyph box, inside its place.

#include "recordedoutputs.h"
#include "textchecks.h"

#include "design/fit.h"
#include "design/layout.h"
#include "design/texts.h"
#include "desktop/designfonts.h"
#include "window/form1.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The length is passed along because a string_view need not end in a null character.
QString text(std::string_view t)
{
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

// Position and size for the failure messages, such as "8,31 1904x1041".
QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_Fonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shippedSubsetsStandIn();
    void everyTextHasItsGlyphs();
    void startUpMessageHasItsGlyphs();
    void labelsInsideTheirPlaces_data();
    void labelsInsideTheirPlaces();

private:
    // The form is destroyed before the outputs it was loaded with; cleanup() keeps that order.
    std::unique_ptr<RecordedOutputs> m_outputs;
    std::unique_ptr<Form1> m_form;
};

// Skipping here skips the whole test class. With one of these families installed, the window's
// texts could be drawn with it, and the shipped subsets would go untested.
void tst_Fonts::initTestCase()
{
    for (const char *family : { "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝", "IPAPGothic", "IPAPMincho" })
        if (QFontDatabase::hasFamily(QString::fromUtf8(family)))
            QSKIP(qPrintable(QString("%1 is installed: run with FONTCONFIG_FILE set to one of "
                                     "tests/window/fonts/*.conf")
                                 .arg(QString::fromUtf8(family))));
}

// The recorded outputs must be in place before Load, which opens an output and shows a message if
// there is none.
void tst_Fonts::init()
{
    m_outputs = std::make_unique<RecordedOutputs>();
    m_form = std::make_unique<Form1>();
    m_form->form().Load();
}

void tst_Fonts::cleanup()
{
    m_form.reset();
    m_outputs.reset();
}

void tst_Fonts::shippedSubsetsStandIn()
{
    QCOMPARE(shippedFamily(design::Face::Gothic), QStringLiteral("Tonvelo Gothic"));
    QCOMPARE(shippedFamily(design::Face::Mincho), QStringLiteral("Tonvelo Mincho"));
    // QFontInfo names the family really used for drawing, whereas the font itself would only
    // repeat the family asked for.
    QCOMPARE(QFontInfo(m_form->Label1->font()).family(), QStringLiteral("Tonvelo Gothic"));
    QCOMPARE(QFontInfo(m_form->Label2->font()).family(), QStringLiteral("Tonvelo Mincho"));
}

void tst_Fonts::everyTextHasItsGlyphs()
{
    for (const design::Control &c : design::controls()) {
        // Controls without a text, such as the picture buttons, have no glyphs to look for.
        if (c.text.empty())
            continue;
        // The window's controls carry the names of the design's table as object names.
        auto *control = m_form->findChild<QWidget *>(QString::fromStdString(c.name));
        QVERIFY(control);
        const QString missing = missingGlyphs(control->font(), text(c.text));
        QVERIFY2(missing.isEmpty(),
            qPrintable(QString("%1 lacks %2").arg(control->objectName(), missing)));
    }
}

void tst_Fonts::startUpMessageHasItsGlyphs()
{
    // The outputs of init() are given up first, so that the recorder without a device takes their
    // place.
    m_outputs.reset();
    RecordedOutputs none(0);
    // Starts out non-empty, so a message that never appears fails the test instead of passing it.
    QString text, missing = QStringLiteral("no message");
    // Load does not return while the message is open. The timer is therefore set beforehand and
    // fires inside the message's own event loop, where the click on OK lets Load go on.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The name Qt itself gives to the label that holds a message box's text.
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        text = box->text();
        missing = label ? missingGlyphs(label->font(), text) : QStringLiteral("no label");
        box->button(QMessageBox::Ok)->click();
    });
    m_form->form().Load();
    // The local variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(text, ::text(design::noDeviceMessage));
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_Fonts::labelsInsideTheirPlaces_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("as designed") << 1.0;
    QTest::newRow("at 0.66") << 0.66;
}

void tst_Fonts::labelsInsideTheirPlaces()
{
    QFETCH(double, scale);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    const design::Size size = design::scaledClient(scale);
    m_form->resize(int(size.width), int(size.height));
    // A window has whole pixels, so the scale can miss the one asked for: 1904 x 0.66 is 1256.64.
    // The expected scale, and the places below, are therefore derived from the size really set.
    QCOMPARE(m_form->scale(), design::fitScale(size));
    for (QLabel *label : { m_form->Label1, m_form->Label2, m_form->Label3 }) {
        const design::Rect r = design::scaled(
            design::control(label->objectName().toStdString()).rect, m_form->scale());
        const QRect place(r.left, r.top, r.width, r.height);
        // The ink is measured in the label's own coordinates and moved to the window's, in which
        // the design gives the places.
        const QRect ink = inkRect(label).translated(label->pos());
        // Checked separately so that a label drawing nothing is reported as such.
        QVERIFY2(!ink.isEmpty(), qPrintable(label->objectName() + " shows nothing"));
        QVERIFY2(place.contains(ink),
            qPrintable(QString("%1: ink %2, place %3")
                           .arg(label->objectName(), describe(ink), describe(place))));
    }
}

QTEST_MAIN(tst_Fonts)
#include "tst_fonts.moc"

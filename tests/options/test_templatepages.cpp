// The template pages "EEW" and "強震モニタ" and the output example, through
// their controls.
#include "optionswindowfixture.h"

#include "common/appdir.h"
#include "support/controlnames.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace {

const QString Number = QStringLiteral("報番号");

// The two pages share their code; every editing case runs on both.
struct PageNames {
    // The four separators stand in a fixed order: half-width blank, full-width blank, comma, line
    // break. Tests pick them by index, so both pages must fill them alike.
    const char *itemList, *addItem, *literal, *addLiteral, *literalNotice, *separators[4],
        *addSeparator;
    const char *templateList, *length, *remove, *down, *up;
};
const PageNames EEWPage{Control::EEWItems,
                        Control::EEWAddItem,
                        Control::EEWLiteral,
                        Control::EEWAddLiteral,
                        Control::EEWLiteralNotice,
                        {Control::EEWHalfWidthBlank, Control::EEWFullWidthBlank, Control::EEWComma,
                         Control::EEWLineBreak},
                        Control::EEWAddSeparator,
                        Control::EEWTemplate,
                        Control::EEWLength,
                        Control::EEWRemove,
                        Control::EEWMoveDown,
                        Control::EEWMoveUp};
const PageNames KMMPage{Control::KMMItems,
                        Control::KMMAddItem,
                        Control::KMMLiteral,
                        Control::KMMAddLiteral,
                        Control::KMMLiteralNotice,
                        {Control::KMMHalfWidthBlank, Control::KMMFullWidthBlank, Control::KMMComma,
                         Control::KMMLineBreak},
                        Control::KMMAddSeparator,
                        Control::KMMTemplate,
                        Control::KMMLength,
                        Control::KMMRemove,
                        Control::KMMMoveDown,
                        Control::KMMMoveUp};

// GoogleTest finds this function by its name and uses it to print the parameter. Without it the
// struct would be printed as raw bytes, here pointers that tell a reader nothing.
void PrintTo(const PageNames &names, std::ostream *os) {
    *os << names.templateList;
}

class TemplatePageTest : public OptionsWindowFixture,
                         public ::testing::WithParamInterface<PageNames> {
protected:
    // Both templates start as 報番号 alone: estimate 4.
    void SetUp() override {
        // The settings are written before create() so that the window starts with them. The comma
        // after 報番号 ends the entry and adds no empty one.
        writeSettings("[Contents]\nBody=報番号,\nKMMBody=報番号,\n");
        create();
    }
    const PageNames &page() const { return GetParam(); }
    void addItem(const QString &item) {
        // indexOf() gives -1 for an item that is not offered. The assertion then leaves only this
        // helper, and the calling test runs on with the failure recorded.
        const int row = items(page().itemList).indexOf(item);
        ASSERT_GE(row, 0) << item.toStdString();
        selectRow(page().itemList, row);
        click(page().addItem);
    }
    void addLiteral(const QString &literal) {
        find<QLineEdit>(page().literal)->setText(literal);
        // The click goes through the page's own handler, so a refusal shows up as it would for a
        // user.
        click(page().addLiteral);
    }
    QStringList entries() const { return items(page().templateList); }
    QString length() const { return text(page().length); }
};

TEST_P(TemplatePageTest, ItemsAreAddedOnceSelectedAndCounted) {
    EXPECT_EQ(length(), QStringLiteral("文字数: 4 /140"));
    addItem(QStringLiteral("現在時間"));
    EXPECT_EQ(entries(), (QStringList{Number, QStringLiteral("現在時間")}));
    EXPECT_EQ(selectedRow(page().templateList), 1);
    // 現在時間 adds 8 to the 4 of 報番号, which gives 12.
    EXPECT_EQ(length(), QStringLiteral("文字数: 12 /140"));

    // A duplicate changes nothing, the selection included.
    selectRow(page().templateList, 0);
    addItem(QStringLiteral("現在時間"));
    EXPECT_EQ(entries().size(), 2);
    // The selection was moved to row 0 first, so a duplicate that selected the existing entry
    // would be noticed.
    EXPECT_EQ(selectedRow(page().templateList), 0);

    // Removed, it can be added again.
    selectRow(page().templateList, 1);
    click(page().remove);
    EXPECT_EQ(entries(), QStringList{Number});
    EXPECT_EQ(length(), QStringLiteral("文字数: 4 /140"));
    addItem(QStringLiteral("現在時間"));
    EXPECT_EQ(entries().size(), 2);
}

TEST_P(TemplatePageTest, LiteralsNeedTextButBlanksAreText) {
    addLiteral(QString());
    EXPECT_EQ(entries(), QStringList{Number});
    addLiteral(QStringLiteral("テスト"));
    // Only the text inside the brackets counts: 4 for 報番号 and 3 for テスト make 7.
    EXPECT_EQ(length(), QStringLiteral("文字数: 7 /140"));
    addLiteral(QStringLiteral("  "));
    EXPECT_EQ(entries(), (QStringList{Number, QStringLiteral("[テスト]"), "[  ]"}));
    // The field keeps its text after adding, blanks included.
    EXPECT_EQ(text(page().literal), QStringLiteral("  "));
    // The two blanks count one each, so 7 becomes 9.
    EXPECT_EQ(length(), QStringLiteral("文字数: 9 /140"));
}

// A literal holding "," or a line break would come back as two entries after
// the next start; the page refuses it and says why. Others are added as before
// and come back whole.
TEST_P(TemplatePageTest, ALiteralThatWouldSplitIsRefusedWithAReason) {
    struct Case {
        const char *literal;
        bool added;
    } cases[] = {
        {"M5,0以上", false}, {",", false},  {"a\nb", false},
        {"M5.0以上", true},  {"[5]", true}, {"、全角の読点", true},
    };
    // The page is not reset between the cases, so the expected list grows with each literal that
    // is added. "[5]" becomes "[[5]]", its own brackets inside the added pair.
    QStringList expected{Number};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.literal);
        addLiteral(QString::fromUtf8(c.literal));
        if (c.added)
            expected << QLatin1Char('[') + QString::fromUtf8(c.literal) + QLatin1Char(']');
        EXPECT_EQ(entries(), expected);
        const auto *notice = find<QLabel>(page().literalNotice);
        // isHidden() tells whether the label itself was hidden, whether or not the window around
        // it is on the screen. The notice must also go again when a good literal follows a refused
        // one.
        EXPECT_EQ(notice->isHidden(), c.added);
        EXPECT_EQ(notice->text().startsWith(QStringLiteral("カンマ「,」と改行は使えません")),
                  !c.added);
    }
    // A refusal is told on the page only and leaves no line in the error log.
    EXPECT_TRUE(appDir.errorLogLines().isEmpty());

    // Typing again hides the reason.
    addLiteral(QStringLiteral("x,y"));
    find<QLineEdit>(page().literal)->setFocus();
    // A real key press is sent because setText() does not emit textEdited(), so it would not stand
    // for a user typing.
    QTest::keyClick(find<QLineEdit>(page().literal), Qt::Key_Backspace);
    EXPECT_TRUE(find<QLabel>(page().literalNotice)->isHidden());

    restart();
    // The entries come back in order and whole. The refused "x,y" is not among them.
    EXPECT_EQ(entries(), expected);
}

TEST_P(TemplatePageTest, SeparatorsAreAddedWithoutMovingTheSelection) {
    addLiteral(QStringLiteral("a"));
    // Row 1 is "[a]", selected by hand because adding a literal does not select it.
    selectRow(page().templateList, 1);
    // Index 3 is the line break, and index 1 below is the full-width blank.
    click(page().separators[3]);
    click(page().addSeparator);
    click(page().separators[1]);
    click(page().addSeparator);
    EXPECT_EQ(entries(),
              (QStringList{Number, "[a]", QStringLiteral("<改行>"), QStringLiteral("<全角空白>")}));
    // 報番号 counts 4, "a" counts 1 and the two separators add 2 together, which makes 7. The names
    // in angle brackets are not counted by their length.
    EXPECT_EQ(length(), QStringLiteral("文字数: 7 /140"));
    // "↑" moves what was selected before the additions.
    click(page().up);
    EXPECT_EQ(entries().first(), QStringLiteral("[a]"));
    // The selection goes with the moved entry from row 1 to row 0.
    EXPECT_EQ(selectedRow(page().templateList), 0);
}

TEST_P(TemplatePageTest, TheReportNumberMovesButStays) {
    addLiteral(QStringLiteral("a"));
    selectRow(page().templateList, 0);
    click(page().remove);
    // Removing the report number does nothing, and its selection stays for the move that follows.
    EXPECT_EQ(entries(), (QStringList{Number, "[a]"}));
    click(page().down);
    EXPECT_EQ(entries(), (QStringList{"[a]", Number}));
    EXPECT_EQ(selectedRow(page().templateList), 1);
    click(page().down); // already last
    click(page().remove);
    EXPECT_EQ(entries(), (QStringList{"[a]", Number}));
    // Order does not matter to the estimate: 4 for 報番号 and 1 for "a".
    EXPECT_EQ(length(), QStringLiteral("文字数: 5 /140"));
}

TEST_P(TemplatePageTest, WithoutASelectionNothingMovesOrGoes) {
    addLiteral(QStringLiteral("a"));
    addLiteral(QStringLiteral("b"));
    // clearSelection() does not change the list's current item, so the buttons have to go by the
    // selection and not by the current row.
    find<QListWidget>(page().templateList)->clearSelection();
    for (const char *button : {page().remove, page().up, page().down})
        click(button);
    EXPECT_EQ(entries(), (QStringList{Number, "[a]", "[b]"}));
    selectRow(page().templateList, 0);
    click(page().up);
    // With row 0 selected "↑" has nowhere to go, so the first entry stays.
    EXPECT_EQ(entries().first(), Number);
}

// Gives the two runs of each test readable names. Comparing the pointers is enough, because each
// parameter is a copy of EEWPage or KMMPage and keeps its pointers.
std::string pageName(const ::testing::TestParamInfo<PageNames> &param) {
    return param.param.templateList == EEWPage.templateList ? "EEW" : "KMM";
}

INSTANTIATE_TEST_SUITE_P(BothPages, TemplatePageTest, ::testing::Values(EEWPage, KMMPage),
                         pageName);

// ---- Output example -----------------------------------------------------------

class OutputExampleTest : public OptionsWindowFixture {
protected:
    // The picture that the examples name in their last line. It lies in the application folder, so
    // the path is built at run time.
    QString picture() const { return AppDir() + QStringLiteral("/UpImages/Img0001.png"); }
};

TEST_F(OutputExampleTest, TheEEWExampleShowsTheSampleThroughTheDefaultTemplate) {
    // No settings are written, so this runs on the defaults: EEW posting is on and the default
    // template is used.
    create();
    const std::optional<QString> shown = exampleOf(Control::EEWExample);
    ASSERT_TRUE(shown);
    EXPECT_EQ(LinesOf(*shown),
              (QStringList{
                  QStringLiteral("[緊急地震速報]22:55:00現在"),
                  QStringLiteral("第7報(終)\u30003地域に警報"),
                  QStringLiteral("発生\uFF1A22:49:02"),
                  QStringLiteral("震源\uFF1A福島県沖\u300037.30N 141.20E\u300060km"),
                  QStringLiteral("規模\uFF1AM5.1\u3000最大3"),
                  QStringLiteral("予想\uFF1A1.8\u3000到達\u3000-"),
                  picture(),
              }));
    // Making the example must not bring up the display.
    EXPECT_FALSE(display->isVisible());
}

TEST_F(OutputExampleTest, TheKMMExampleShowsEvenWhenLoggingOnlyAndLogsNothing) {
    // KMM posting is off by default, and without it there would be no example to look at.
    writeSettings("[Contents]\nKMMEnabled=1\n");
    create();
    click(Control::KMMLogOnly);
    const std::optional<QString> shown = exampleOf(Control::KMMExample);
    ASSERT_TRUE(shown);
    // The sample counts seven prefectures, but the example lists four of them and ends with "…".
    EXPECT_EQ(
        LinesOf(*shown),
        (QStringList{QStringLiteral("[強震モニタ監視]22:55:00現在"),
                     QStringLiteral("第1報\u3000検出\uFF1A21:05:48"),
                     QStringLiteral("推定震度\uFF1A2.5"), QStringLiteral("7都道府県で検出"),
                     QStringLiteral("宮城県 325gal,岩手県 154gal,福島県 83.0gal,茨城県 3.0gal…"),
                     picture()}));
    EXPECT_TRUE(panelLines().isEmpty());
}

TEST_F(OutputExampleTest, NothingIsShownWhilePostingIsOff) {
    create();
    // Posting is on by default, so this click turns it off.
    click(Control::EEWEnabled);
    EXPECT_FALSE(exampleOf(Control::EEWExample));
    EXPECT_FALSE(exampleOf(Control::KMMExample)); // KMM posting is off by default
}

TEST_F(OutputExampleTest, TheEEWExampleFollowsTheSendConditionsInForce) {
    // The own set is put in force with intensity position 4. The threshold is half the position,
    // so it is 2.0.
    writeSettings("[MainForm]\nConEnabled=1\nUseVorlaneCondition=0\nConShindoValue=4\n");
    create();
    EXPECT_FALSE(exampleOf(Control::EEWExample)); // 1.8 is below 2.0
    // The button is looked up inside the intensity stepper, so that the click cannot reach the
    // button of another stepper.
    auto *down = find<QWidget>(Control::IntensityStepper)
                     ->findChild<QAbstractButton *>(Control::StepperDown);
    // One step down takes the position from 4 to 3 and the threshold from 2.0 to 1.5.
    down->click();
    EXPECT_TRUE(exampleOf(Control::EEWExample)); // 1.8 reaches 1.5
}

// A literal with a comma would show whole here but come back split after the
// next start; it is refused, so the example shows what the file keeps.
TEST_F(OutputExampleTest, TheExampleShowsWhatComesBackAfterARestart) {
    writeSettings("[Contents]\nBody=報番号,\n");
    create();
    // "5,0" is refused and "5.0" is added, so just one of the two reaches the template.
    for (const char *literal : {"5,0", "5.0"}) {
        find<QLineEdit>(Control::EEWLiteral)->setText(QString::fromUtf8(literal));
        click(Control::EEWAddLiteral);
    }
    const std::optional<QString> shown = exampleOf(Control::EEWExample);
    ASSERT_TRUE(shown);
    // 報番号 is shown as "第7報" and the literal follows it without its brackets. Had "5,0" been taken,
    // it would stand between them.
    EXPECT_EQ(LinesOf(*shown).first(), QStringLiteral("第7報5.0"));
    restart();
    EXPECT_EQ(items(Control::EEWTemplate), (QStringList{Number, "[5.0]"}));
}

} // namespace

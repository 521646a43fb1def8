/*
 * Builds one template page out of a TemplatePageConfig and turns its button clicks into edits of
 * the template. The template list widget is the only store of the entries. Each edit reads entries
 * and selection into a TemplateEditState, runs one operation from templateeditor.h on it, and
 * writes the result back only if the operation acted. Additions and removals then refresh the
 * length estimate, which stays idle until startCounting() is called. Boxes that a page lacks stay
 * null pointers, and the accessors test for that.
 */
#include "options/templatepage.h"

#include "common/handlerguard.h"
#include "common/logplaces.h"
#include "compose/intensityscale.h"
#include "compose/itemtables.h"
#include "compose/lengthestimate.h"
#include "compose/quakeinfoitems.h"
#include "options/changenotifier.h"
#include "options/namedwidget.h"
#include "settings/quakeinfosettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The order is shared: index i here, in separatorRadios of each config and in SeparatorTokens()
// must mean the same separator. Changing the order in one place alone would make a radio button
// add a token other than its caption says.
const QStringList SeparatorCaptions = {QStringLiteral("半角空白"), QStringLiteral("全角空白"),
                                       QStringLiteral("カンマ"), QStringLiteral("改行")};

QPushButton *addButton(const char *name) {
    auto *button = Named<QPushButton>(name, QStringLiteral("追加 →"));
    button->setFixedWidth(60);
    return button;
}

// The inside of an input group: the input, then its "追加 →" button.
QHBoxLayout *inputRow(QGroupBox *group) {
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    return layout;
}

// Reads the selection, not the current row, because a Qt list can have a current row with nothing
// selected. The -1 for no selection is the same value TemplateEditState uses.
int selectedRow(const QListWidget *list) {
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// The counterpart of selectedRow(): after either branch, selectedRow() gives back the row that was
// passed, provided it exists in the list.
void selectRow(QListWidget *list, int row) {
    if (row < 0) {
        // Both calls are made so that neither a highlighted row nor a current one is left over.
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    // In a single-selection list, making a row current also selects it, which selectedRow() relies
    // on.
    list->setCurrentRow(row);
}

} // namespace

// This page has neither optional box, so its logOnly() is false and its minIntensity() is 0. In
// all three configs the designated initialisers have to follow the declaration order of
// TemplatePageConfig, so a new field goes in at the same position here as in the struct.
TemplatePageConfig EEWPageConfig() {
    return {.enabledBox = "CheckBox5",
            .enabledCaption = QStringLiteral("緊急地震速報をTweetする"),
            .logOnlyBox = nullptr,
            .minIntensityBox = nullptr,
            .itemGroup = "GroupBox1",
            .itemGroupCaption = QStringLiteral("EEW 情報"),
            .itemList = "ListBox1",
            .offeredItems = EEWOfferedItems(),
            .addItemButton = {"Button6", LogPlace::EEWAddItem},
            .literalGroup = "GroupBox6",
            .literalEdit = "StringBox",
            .addLiteralButton = {"Button12", LogPlace::EEWAddLiteral},
            .literalNotice = "EEWLiteralNotice",
            .separatorGroup = "GroupBox7",
            .separatorRadios = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"},
            .addSeparatorButton = {"Button14", LogPlace::EEWAddSeparator},
            .templateGroup = "GroupBox8",
            .templateList = "ListBox2",
            .lengthLabel = "Label2",
            .removeButton = {"Button5", LogPlace::EEWRemove},
            .downButton = {"Button7", LogPlace::EEWMoveDown},
            .upButton = {"Button8", LogPlace::EEWMoveUp},
            .exampleButton = "Button13",
            .countPlace = LogPlace::EEWCount,
            .widths = CountBaseList()};
}

// Of the three configs this one alone names a log-only box, so only on this page can logOnly()
// return true.
TemplatePageConfig KMMPageConfig() {
    return {.enabledBox = "CheckBox1",
            .enabledCaption = QStringLiteral("強震モニタ監視による地震検出をTweetする"),
            .logOnlyBox = "CheckBox4",
            .minIntensityBox = nullptr,
            .itemGroup = "GroupBox10",
            .itemGroupCaption = QStringLiteral("強震モニタ監視情報"),
            .itemList = "ListBox3",
            .offeredItems = KMMOfferedItems(),
            .addItemButton = {"Button15", LogPlace::KMMAddItem},
            .literalGroup = "GroupBox11",
            .literalEdit = "Edit1",
            .addLiteralButton = {"Button16", LogPlace::KMMAddLiteral},
            .literalNotice = "KMMLiteralNotice",
            .separatorGroup = "GroupBox12",
            .separatorRadios = {"RadioButton5", "RadioButton6", "RadioButton7", "RadioButton8"},
            .addSeparatorButton = {"Button17", LogPlace::KMMAddSeparator},
            .templateGroup = "GroupBox13",
            .templateList = "ListBox4",
            .lengthLabel = "Label3",
            .removeButton = {"Button18", LogPlace::KMMRemove},
            .downButton = {"Button19", LogPlace::KMMMoveDown},
            .upButton = {"Button20", LogPlace::KMMMoveUp},
            .exampleButton = "Button21",
            .countPlace = LogPlace::KMMCount,
            .widths = CountBaseKMMList()};
}

// Of the three configs this one alone names a minimum intensity box; on the other pages
// setMinIntensity() has no effect.
TemplatePageConfig QuakeInfoPageConfig() {
    return {.enabledBox = "QuakeInfoBox",
            .enabledCaption = QStringLiteral("地震情報をTweetする"),
            .logOnlyBox = nullptr,
            .minIntensityBox = "MinIntensityBox",
            .itemGroup = "QuakeInfoItemGroup",
            .itemGroupCaption = QStringLiteral("地震情報"),
            .itemList = "QuakeInfoItems",
            .offeredItems = QuakeInfoOfferedItems(),
            .addItemButton = {"QuakeInfoAddItem", LogPlace::QuakeInfoAddItem},
            .literalGroup = "QuakeInfoLiteralGroup",
            .literalEdit = "QuakeInfoLiteral",
            .addLiteralButton = {"QuakeInfoAddLiteral", LogPlace::QuakeInfoAddLiteral},
            .literalNotice = "QuakeInfoLiteralNotice",
            .separatorGroup = "QuakeInfoSeparatorGroup",
            .separatorRadios = {"QuakeInfoHalfWidthBlank", "QuakeInfoFullWidthBlank",
                                "QuakeInfoComma", "QuakeInfoLineBreak"},
            .addSeparatorButton = {"QuakeInfoAddSeparator", LogPlace::QuakeInfoAddSeparator},
            .templateGroup = "QuakeInfoTemplateGroup",
            .templateList = "QuakeInfoTemplate",
            .lengthLabel = "QuakeInfoLength",
            .removeButton = {"QuakeInfoRemove", LogPlace::QuakeInfoRemove},
            .downButton = {"QuakeInfoMoveDown", LogPlace::QuakeInfoMoveDown},
            .upButton = {"QuakeInfoMoveUp", LogPlace::QuakeInfoMoveUp},
            .exampleButton = "QuakeInfoExample",
            .countPlace = LogPlace::QuakeInfoCount,
            .widths = CountBaseQuakeInfoList()};
}

TemplatePage::TemplatePage(TemplatePageConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)) {
    // The controls must exist before connectButtons() uses them: most of the widget pointers have
    // no initial value, so connecting first would read indeterminate pointers. Both steps read
    // m_config, since the constructor's parameter has been moved from.
    buildControls();
    connectButtons();
    NotifyOnUserChanges(this, [this] { emit changed(); });
}

void TemplatePage::buildControls() {
    QHBoxLayout *switches = buildSwitches();

    auto *inputs = new QVBoxLayout;
    // The stretch factor gives spare height to the offered items, while the literal and separator
    // groups keep the height they need.
    inputs->addWidget(buildItemGroup(), 1);
    inputs->addWidget(buildLiteralGroup());
    inputs->addWidget(buildSeparatorGroup());

    auto *columns = new QHBoxLayout;
    // The factors 5 and 4 share the width: of 900 pixels the inputs get about 500 and the template
    // about 400, as far as the minimum sizes allow.
    columns->addLayout(inputs, 5);
    columns->addWidget(buildTemplateGroup(), 4);

    // The inner layouts are made without a parent. Adding them to the layout installed on this
    // widget makes the page the owner of them and of their controls, so nothing here is deleted by
    // hand.
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(4);
    page->addLayout(switches);
    page->addLayout(columns, 1);
}

QHBoxLayout *TemplatePage::buildSwitches() {
    m_enabledBox = Named<QCheckBox>(m_config.enabledBox, m_config.enabledCaption);
    auto *switches = new QHBoxLayout;
    switches->addWidget(m_enabledBox);
    // Without a name no box is created and the member keeps its nullptr, which is what logOnly()
    // tests.
    if (m_config.logOnlyBox) {
        m_logOnlyBox = Named<QCheckBox>(m_config.logOnlyBox, QStringLiteral("ログのみに出力"));
        switches->addWidget(m_logOnlyBox);
    }
    switches->addStretch();
    if (m_config.minIntensityBox) {
        m_minIntensityBox = Named<QComboBox>(m_config.minIntensityBox);
        // Each choice shows the intensity as text and carries its code as item data, for example
        // "震度3" with 30. minIntensity() and setMinIntensity() work on the data, so the captions
        // can change without affecting stored codes.
        for (const int scale : QuakeInfoMinScales())
            m_minIntensityBox->addItem(QStringLiteral("震度") + IntensityText(scale), scale);
        // QComboBox emits activated only when the user picks an entry, so setMinIntensity() does
        // not raise changed() through this connection.
        connect(m_minIntensityBox, &QComboBox::activated, this, &TemplatePage::changed);
        switches->addWidget(new QLabel(QStringLiteral("最大震度")));
        switches->addWidget(m_minIntensityBox);
        switches->addWidget(new QLabel(QStringLiteral("以上")));
    }
    return switches;
}

QWidget *TemplatePage::buildItemGroup() {
    auto *group = Named<QGroupBox>(m_config.itemGroup, m_config.itemGroupCaption);
    m_itemList = Named<QListWidget>(m_config.itemList);
    m_itemList->addItems(m_config.offeredItems);
    // At most one row can be selected, so taking the first selected item in selectedRow() is
    // enough.
    m_itemList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_addItem = addButton(m_config.addItemButton.objectName);
    QHBoxLayout *layout = inputRow(group);
    layout->addWidget(m_itemList, 1);
    layout->addWidget(m_addItem, 0, Qt::AlignVCenter);
    return group;
}

QWidget *TemplatePage::buildLiteralGroup() {
    auto *group = Named<QGroupBox>(m_config.literalGroup, QStringLiteral("文字情報"));
    m_literalEdit = Named<QLineEdit>(m_config.literalEdit);
    m_addLiteral = addButton(m_config.addLiteralButton.objectName);
    // Hidden until a literal is refused, and again once the text changes.
    m_literalNotice = Named<QLabel>(m_config.literalNotice);
    m_literalNotice->setWordWrap(true);
    m_literalNotice->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_literalNotice->hide();
    auto *row = new QHBoxLayout;
    row->addWidget(m_literalEdit, 1);
    row->addWidget(m_addLiteral);
    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(2);
    layout->addLayout(row);
    layout->addWidget(m_literalNotice);
    return group;
}

QWidget *TemplatePage::buildSeparatorGroup() {
    auto *group = Named<QGroupBox>(m_config.separatorGroup, QStringLiteral("区切り文字"));
    auto *choices = new QGridLayout;
    choices->setVerticalSpacing(0);
    // The loop runs over the captions, so separatorRadios must hold at least as many names as
    // there are captions.
    for (int i = 0; i < SeparatorCaptions.size(); ++i) {
        auto *radio = Named<QRadioButton>(m_config.separatorRadios[i], SeparatorCaptions[i]);
        m_separatorRadios.append(radio);
        // Fills a grid of two columns row by row: indexes 0 to 3 land at (0,0), (0,1), (1,0) and
        // (1,1), which puts comma and line break on the second row.
        choices->addWidget(radio, i / 2, i % 2);
    }
    // One separator is chosen from the start, so the add button has a token to append before the
    // user touches the radio buttons.
    m_separatorRadios.first()->setChecked(true);
    m_addSeparator = addButton(m_config.addSeparatorButton.objectName);
    QHBoxLayout *layout = inputRow(group);
    layout->addLayout(choices, 1);
    layout->addWidget(m_addSeparator, 0, Qt::AlignVCenter);
    return group;
}

QWidget *TemplatePage::buildTemplateGroup() {
    auto *group = Named<QGroupBox>(m_config.templateGroup, QStringLiteral("選択された項目"));
    m_templateList = Named<QListWidget>(m_config.templateList);
    m_templateList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lengthLabel = Named<QLabel>(m_config.lengthLabel, QStringLiteral("文字数:"));
    m_remove = Named<QPushButton>(m_config.removeButton.objectName, QStringLiteral("← 削除"));
    m_down = Named<QPushButton>(m_config.downButton.objectName, QStringLiteral("↓"));
    m_up = Named<QPushButton>(m_config.upButton.objectName, QStringLiteral("↑"));
    m_example = Named<QPushButton>(m_config.exampleButton, QStringLiteral("出力例"));
    for (QPushButton *narrow : {m_down, m_up})
        narrow->setFixedWidth(30);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_remove);
    buttons->addStretch();
    buttons->addWidget(m_down);
    buttons->addWidget(m_up);

    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(m_templateList, 1);
    layout->addWidget(m_lengthLabel);
    layout->addLayout(buttons);
    layout->addWidget(m_example, 0, Qt::AlignRight);
    return group;
}

void TemplatePage::connectButtons() {
    connect(m_addItem, &QPushButton::clicked, this, [this] {
        // With nothing selected the item is an empty string, which AddItemEntry refuses, so the
        // click changes nothing. The operation holds the item by reference and must therefore be
        // finished when this handler returns.
        const QString item = selectedOfferedItem();
        edit(m_config.addItemButton, true,
             [&item](TemplateEditState &s) { return AddItemEntry(s, item); });
    });
    connect(m_addLiteral, &QPushButton::clicked, this, [this] {
        const QString text = m_literalEdit->text();
        // The notice is updated before the edit and on every click, so an accepted text also
        // clears an earlier refusal. "a,b" shows the notice and adds nothing, because
        // AddLiteralEntry makes the same check. An empty text has no refusal: the notice is hidden
        // and still nothing is added.
        const QString refusal = LiteralEntryRefusal(text);
        m_literalNotice->setText(refusal);
        m_literalNotice->setVisible(!refusal.isEmpty());
        edit(m_config.addLiteralButton, true,
             [&text](TemplateEditState &s) { return AddLiteralEntry(s, text); });
    });
    // textEdited comes from the user's typing and not from setText(), so the notice goes away at
    // the first change made by hand.
    connect(m_literalEdit, &QLineEdit::textEdited, m_literalNotice, &QLabel::hide);
    connect(m_addSeparator, &QPushButton::clicked, this, [this] {
        const QString token = selectedSeparatorToken();
        edit(m_config.addSeparatorButton, true,
             [&token](TemplateEditState &s) { return AddSeparatorEntry(s, token); });
    });
    connect(m_remove, &QPushButton::clicked, this,
            [this] { edit(m_config.removeButton, true, RemoveSelectedEntry); });
    // The false skips the recount, as a move only exchanges two entries.
    connect(m_down, &QPushButton::clicked, this,
            [this] { edit(m_config.downButton, false, MoveSelectedDown); });
    connect(m_up, &QPushButton::clicked, this,
            [this] { edit(m_config.upButton, false, MoveSelectedUp); });
    connect(m_example, &QPushButton::clicked, this, &TemplatePage::outputExampleRequested);
}

// Every template button goes through here. The operation works on a copy of the state, so a
// refused one leaves the list, its selection and the estimate alone.
void TemplatePage::edit(const TemplateEditButton &button, bool recount,
                        const std::function<bool(TemplateEditState &)> &operation) {
    RunHandler(button.place, [&] {
        TemplateEditState state = editState();
        if (!operation(state))
            return;
        // The list is written before the recount because CountTweetChar() reads the entries back
        // from the widget, not from this state.
        setEditState(state);
        if (recount)
            CountTweetChar();
    });
}

TemplateEditState TemplatePage::editState() const {
    return {entries(), selectedRow(m_templateList)};
}

// Entries go in first, since refilling the list drops its selection. For example, moving B down in
// A, B, C gives A, C, B with row 2 selected, so repeated clicks keep moving the same entry.
void TemplatePage::setEditState(const TemplateEditState &state) {
    setEntries(state.entries);
    selectRow(m_templateList, state.selected);
}

QString TemplatePage::selectedOfferedItem() const {
    const int row = selectedRow(m_itemList);
    // The row is tested because item(-1) returns a null pointer.
    return row < 0 ? QString() : m_itemList->item(row)->text();
}

// The position of the checked radio button is the index into SeparatorTokens(). The first token is
// the fallback if none is checked.
QString TemplatePage::selectedSeparatorToken() const {
    for (int i = 0; i < m_separatorRadios.size(); ++i)
        if (m_separatorRadios[i]->isChecked())
            return SeparatorTokens()[i].name;
    return SeparatorTokens().first().name;
}

QStringList TemplatePage::entries() const {
    QStringList entries;
    for (int i = 0; i < m_templateList->count(); ++i)
        entries.append(m_templateList->item(i)->text());
    return entries;
}

// Replaces the whole list, leaves no row selected and does not recount. A caller that needs the
// selection or a new estimate has to see to it afterwards, as edit() does.
void TemplatePage::setEntries(const QStringList &entries) {
    m_templateList->clear();
    m_templateList->addItems(entries);
}

bool TemplatePage::postingEnabled() const {
    return m_enabledBox->isChecked();
}

void TemplatePage::setPostingEnabled(bool on) {
    m_enabledBox->setChecked(on);
}

bool TemplatePage::logOnly() const {
    return m_logOnlyBox && m_logOnlyBox->isChecked();
}

int TemplatePage::minIntensity() const {
    // currentData() is the code stored by buildSwitches(). A box without a current entry gives an
    // invalid QVariant, which toInt() also turns into 0.
    return m_minIntensityBox ? m_minIntensityBox->currentData().toInt() : 0;
}

void TemplatePage::setMinIntensity(int scale) {
    if (!m_minIntensityBox)
        return;
    // findData() returns -1 for a code that is not offered. Passing that on would clear the box's
    // choice, hence the test.
    const int index = m_minIntensityBox->findData(scale);
    if (index >= 0)
        m_minIntensityBox->setCurrentIndex(index);
}

void TemplatePage::startCounting() {
    // The flag is set first, because CountTweetChar() returns at once while it is false.
    m_counting = true;
    CountTweetChar();
}

// While counting is off the label keeps its last text, so after stopCounting() it can lag behind
// the entries.
void TemplatePage::CountTweetChar() {
    if (!m_counting)
        return;
    // The estimate runs under its own log place, apart from that of the button whose edit led to
    // it.
    RunHandler(m_config.countPlace, [this] {
        m_lengthLabel->setText(EstimateCaption(EstimateTweetLength(entries(), m_config.widths)));
    });
}

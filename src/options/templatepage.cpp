#include "options/templatepage.h"

#include "compose/itemtables.h"
#include "compose/lengthestimate.h"
#include "options/handlerguard.h"
#include "options/namedwidget.h"

#include <QCheckBox>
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

int selectedRow(const QListWidget *list) {
    const QList<QListWidgetItem *> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

void selectRow(QListWidget *list, int row) {
    if (row < 0) {
        list->clearSelection();
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(row);
}

} // namespace

TemplatePageConfig EEWPageConfig() {
    return {.enabledBox = "CheckBox5",
            .enabledCaption = QStringLiteral("緊急地震速報をTweetする"),
            .logOnlyBox = nullptr,
            .itemGroup = "GroupBox1",
            .itemGroupCaption = QStringLiteral("EEW 情報"),
            .itemList = "ListBox1",
            .offeredItems = EEWOfferedItems(),
            .addItemButton = "Button6",
            .literalGroup = "GroupBox6",
            .literalEdit = "StringBox",
            .addLiteralButton = "Button12",
            .separatorGroup = "GroupBox7",
            .separatorRadios = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4"},
            .addSeparatorButton = "Button14",
            .templateGroup = "GroupBox8",
            .templateList = "ListBox2",
            .lengthLabel = "Label2",
            .removeButton = "Button5",
            .downButton = "Button7",
            .upButton = "Button8",
            .exampleButton = "Button13",
            .countHandler = "CountTweetChar",
            .widths = CountBaseList()};
}

TemplatePageConfig KMMPageConfig() {
    return {.enabledBox = "CheckBox1",
            .enabledCaption = QStringLiteral("強震モニタ監視による地震検出をTweetする"),
            .logOnlyBox = "CheckBox4",
            .itemGroup = "GroupBox10",
            .itemGroupCaption = QStringLiteral("強震モニタ監視情報"),
            .itemList = "ListBox3",
            .offeredItems = KMMOfferedItems(),
            .addItemButton = "Button15",
            .literalGroup = "GroupBox11",
            .literalEdit = "Edit1",
            .addLiteralButton = "Button16",
            .separatorGroup = "GroupBox12",
            .separatorRadios = {"RadioButton5", "RadioButton6", "RadioButton7", "RadioButton8"},
            .addSeparatorButton = "Button17",
            .templateGroup = "GroupBox13",
            .templateList = "ListBox4",
            .lengthLabel = "Label3",
            .removeButton = "Button18",
            .downButton = "Button19",
            .upButton = "Button20",
            .exampleButton = "Button21",
            .countHandler = "CountTweetChar2",
            .widths = CountBaseKMMList()};
}

TTemplatePage::TTemplatePage(TemplatePageConfig config, QWidget *parent)
    : QWidget(parent), FConfig(std::move(config)) {
    BuildControls();
    ConnectButtons();
}

void TTemplatePage::BuildControls() {
    FEnabledBox = Named<QCheckBox>(FConfig.enabledBox, FConfig.enabledCaption);
    auto *switches = new QHBoxLayout;
    switches->addWidget(FEnabledBox);
    if (FConfig.logOnlyBox) {
        FLogOnlyBox = Named<QCheckBox>(FConfig.logOnlyBox, QStringLiteral("ログのみに出力"));
        switches->addWidget(FLogOnlyBox);
    }
    switches->addStretch();

    auto *inputs = new QVBoxLayout;
    inputs->addWidget(BuildItemGroup(), 1);
    inputs->addWidget(BuildLiteralGroup());
    inputs->addWidget(BuildSeparatorGroup());

    auto *columns = new QHBoxLayout;
    columns->addLayout(inputs, 5);
    columns->addWidget(BuildTemplateGroup(), 4);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(4);
    page->addLayout(switches);
    page->addLayout(columns, 1);
}

QWidget *TTemplatePage::BuildItemGroup() {
    auto *group = Named<QGroupBox>(FConfig.itemGroup, FConfig.itemGroupCaption);
    FItemList = Named<QListWidget>(FConfig.itemList);
    FItemList->addItems(FConfig.offeredItems);
    FItemList->setSelectionMode(QAbstractItemView::SingleSelection);
    FAddItem = addButton(FConfig.addItemButton);
    QHBoxLayout *layout = inputRow(group);
    layout->addWidget(FItemList, 1);
    layout->addWidget(FAddItem, 0, Qt::AlignVCenter);
    return group;
}

QWidget *TTemplatePage::BuildLiteralGroup() {
    auto *group = Named<QGroupBox>(FConfig.literalGroup, QStringLiteral("文字情報"));
    FLiteralEdit = Named<QLineEdit>(FConfig.literalEdit);
    FAddLiteral = addButton(FConfig.addLiteralButton);
    QHBoxLayout *layout = inputRow(group);
    layout->addWidget(FLiteralEdit, 1);
    layout->addWidget(FAddLiteral);
    return group;
}

QWidget *TTemplatePage::BuildSeparatorGroup() {
    auto *group = Named<QGroupBox>(FConfig.separatorGroup, QStringLiteral("区切り文字"));
    auto *choices = new QGridLayout;
    choices->setVerticalSpacing(0);
    for (int i = 0; i < SeparatorCaptions.size(); ++i) {
        auto *radio = Named<QRadioButton>(FConfig.separatorRadios[i], SeparatorCaptions[i]);
        FSeparatorRadios.append(radio);
        choices->addWidget(radio, i / 2, i % 2);
    }
    FSeparatorRadios.first()->setChecked(true);
    FAddSeparator = addButton(FConfig.addSeparatorButton);
    QHBoxLayout *layout = inputRow(group);
    layout->addLayout(choices, 1);
    layout->addWidget(FAddSeparator, 0, Qt::AlignVCenter);
    return group;
}

QWidget *TTemplatePage::BuildTemplateGroup() {
    auto *group = Named<QGroupBox>(FConfig.templateGroup, QStringLiteral("選択された項目"));
    FTemplateList = Named<QListWidget>(FConfig.templateList);
    FTemplateList->setSelectionMode(QAbstractItemView::SingleSelection);
    FLengthLabel = Named<QLabel>(FConfig.lengthLabel, QStringLiteral("文字数:"));
    FRemove = Named<QPushButton>(FConfig.removeButton, QStringLiteral("← 削除"));
    FDown = Named<QPushButton>(FConfig.downButton, QStringLiteral("↓"));
    FUp = Named<QPushButton>(FConfig.upButton, QStringLiteral("↑"));
    FExample = Named<QPushButton>(FConfig.exampleButton, QStringLiteral("出力例"));
    for (QPushButton *narrow : {FDown, FUp})
        narrow->setFixedWidth(30);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FRemove);
    buttons->addStretch();
    buttons->addWidget(FDown);
    buttons->addWidget(FUp);

    auto *layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);
    layout->addWidget(FTemplateList, 1);
    layout->addWidget(FLengthLabel);
    layout->addLayout(buttons);
    layout->addWidget(FExample, 0, Qt::AlignRight);
    return group;
}

void TTemplatePage::ConnectButtons() {
    connect(FAddItem, &QPushButton::clicked, this, [this] {
        const QString item = SelectedOfferedItem();
        Edit(FConfig.addItemButton, true,
             [&item](TemplateEditState &s) { return AddItemEntry(s, item); });
    });
    connect(FAddLiteral, &QPushButton::clicked, this, [this] {
        const QString text = FLiteralEdit->text();
        Edit(FConfig.addLiteralButton, true,
             [&text](TemplateEditState &s) { return AddLiteralEntry(s, text); });
    });
    connect(FAddSeparator, &QPushButton::clicked, this, [this] {
        const QString token = SelectedSeparatorToken();
        Edit(FConfig.addSeparatorButton, true,
             [&token](TemplateEditState &s) { return AddSeparatorEntry(s, token); });
    });
    connect(FRemove, &QPushButton::clicked, this,
            [this] { Edit(FConfig.removeButton, true, RemoveSelectedEntry); });
    connect(FDown, &QPushButton::clicked, this,
            [this] { Edit(FConfig.downButton, false, MoveSelectedDown); });
    connect(FUp, &QPushButton::clicked, this,
            [this] { Edit(FConfig.upButton, false, MoveSelectedUp); });
    connect(FExample, &QPushButton::clicked, this, &TTemplatePage::outputExampleRequested);
}

void TTemplatePage::Edit(const char *button, bool recount,
                         const std::function<bool(TemplateEditState &)> &operation) {
    RunHandler(HandlerPlace(QString::fromLatin1(button) + QStringLiteral("Click")), [&] {
        TemplateEditState state = State();
        if (!operation(state))
            return;
        SetState(state);
        if (recount)
            CountTweetChar();
    });
}

TemplateEditState TTemplatePage::State() const {
    return {Entries(), selectedRow(FTemplateList)};
}

void TTemplatePage::SetState(const TemplateEditState &state) {
    SetEntries(state.entries);
    selectRow(FTemplateList, state.selected);
}

QString TTemplatePage::SelectedOfferedItem() const {
    const int row = selectedRow(FItemList);
    return row < 0 ? QString() : FItemList->item(row)->text();
}

QString TTemplatePage::SelectedSeparatorToken() const {
    for (int i = 0; i < FSeparatorRadios.size(); ++i)
        if (FSeparatorRadios[i]->isChecked())
            return SeparatorTokens()[i].name;
    return SeparatorTokens().first().name;
}

QStringList TTemplatePage::Entries() const {
    QStringList entries;
    for (int i = 0; i < FTemplateList->count(); ++i)
        entries.append(FTemplateList->item(i)->text());
    return entries;
}

void TTemplatePage::SetEntries(const QStringList &entries) {
    FTemplateList->clear();
    FTemplateList->addItems(entries);
}

bool TTemplatePage::PostingEnabled() const {
    return FEnabledBox->isChecked();
}

void TTemplatePage::SetPostingEnabled(bool on) {
    FEnabledBox->setChecked(on);
}

bool TTemplatePage::LogOnly() const {
    return FLogOnlyBox && FLogOnlyBox->isChecked();
}

void TTemplatePage::StartCounting() {
    FCounting = true;
    CountTweetChar();
}

void TTemplatePage::CountTweetChar() {
    if (!FCounting)
        return;
    RunHandler(HandlerPlace(FConfig.countHandler), [this] {
        FLengthLabel->setText(EstimateCaption(EstimateTweetLength(Entries(), FConfig.widths)));
    });
}

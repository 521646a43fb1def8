#pragma once

#include "compose/itemvalues.h"
#include "options/templateeditor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// What tells the EEW page and the KMM page apart: their controls' names and
// captions, the items they offer and the widths their estimate counts.
struct TemplatePageConfig {
    const char *enabledBox;
    QString enabledCaption;
    const char *logOnlyBox; // nullptr: the page has none
    const char *itemGroup;
    QString itemGroupCaption;
    const char *itemList;
    QStringList offeredItems;
    const char *addItemButton;
    const char *literalGroup;
    const char *literalEdit;
    const char *addLiteralButton;
    const char *separatorGroup;
    QList<const char *> separatorRadios; // half-width blank, full-width blank, comma, line break
    const char *addSeparatorButton;
    const char *templateGroup;
    const char *templateList;
    const char *lengthLabel;
    const char *removeButton;
    const char *downButton;
    const char *upButton;
    const char *exampleButton;
    const char *countHandler; // "CountTweetChar" or "CountTweetChar2"
    ItemValues widths;
};

TemplatePageConfig EEWPageConfig();
TemplatePageConfig KMMPageConfig();

// A template page ("EEW" or "強震モニタ"): switches posting of its kind, edits
// its template out of offered items, literal texts and separators, shows the
// template's length estimate and asks for the output example.
class TTemplatePage : public QWidget {
    Q_OBJECT
public:
    explicit TTemplatePage(TemplatePageConfig config, QWidget *parent = nullptr);

    QStringList Entries() const;
    void SetEntries(const QStringList &entries);
    bool PostingEnabled() const;
    void SetPostingEnabled(bool on);
    // "ログのみに出力"; always false on a page without it.
    bool LogOnly() const;

    // The estimate stays "文字数:" until the window's creation is complete.
    void StartCounting();
    void StopCounting() { FCounting = false; }
    void CountTweetChar();

signals:
    void outputExampleRequested();

private:
    void BuildControls();
    QWidget *BuildItemGroup();
    QWidget *BuildLiteralGroup();
    QWidget *BuildSeparatorGroup();
    QWidget *BuildTemplateGroup();
    void ConnectButtons();
    // Runs an editing operation on the template; additions and removals recount.
    void Edit(const char *button, bool recount,
              const std::function<bool(TemplateEditState &)> &operation);
    TemplateEditState State() const;
    void SetState(const TemplateEditState &state);
    QString SelectedSeparatorToken() const;
    QString SelectedOfferedItem() const;

    TemplatePageConfig FConfig;
    bool FCounting = false;
    QCheckBox *FEnabledBox;
    QCheckBox *FLogOnlyBox = nullptr;
    QListWidget *FItemList;
    QLineEdit *FLiteralEdit;
    QList<QRadioButton *> FSeparatorRadios;
    QListWidget *FTemplateList;
    QLabel *FLengthLabel;
    QPushButton *FAddItem, *FAddLiteral, *FAddSeparator;
    QPushButton *FRemove, *FDown, *FUp, *FExample;
};

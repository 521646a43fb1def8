#pragma once

#include "compose/itemvalues.h"
#include "options/templateeditor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// A button that edits the template: its object name and the place its
// handler logs failures under.
struct TemplateEditButton {
    const char *objectName;
    QString place;
};

// What tells the EEW, KMM and 地震情報 pages apart: their controls' object
// names and captions, the log places of their handlers, the items they offer
// and the widths their estimate counts.
struct TemplatePageConfig {
    const char *enabledBox;
    QString enabledCaption;
    const char *logOnlyBox;      // nullptr: the page has none
    const char *minIntensityBox; // the least maximum intensity; nullptr: none
    const char *itemGroup;
    QString itemGroupCaption;
    const char *itemList;
    QStringList offeredItems;
    TemplateEditButton addItemButton;
    const char *literalGroup;
    const char *literalEdit;
    TemplateEditButton addLiteralButton;
    const char *literalNotice; // says why a literal was refused
    const char *separatorGroup;
    QList<const char *> separatorRadios; // half-width blank, full-width blank, comma, line break
    TemplateEditButton addSeparatorButton;
    const char *templateGroup;
    const char *templateList;
    const char *lengthLabel;
    TemplateEditButton removeButton;
    TemplateEditButton downButton;
    TemplateEditButton upButton;
    const char *exampleButton;
    QString countPlace; // the length estimate's
    ItemValues widths;
};

TemplatePageConfig EEWPageConfig();
TemplatePageConfig KMMPageConfig();
TemplatePageConfig QuakeInfoPageConfig();

// A template page ("EEW", "強震モニタ" or "地震情報"): switches posting of its
// kind, edits its template out of offered items, literal texts and
// separators, shows the template's length estimate and asks for the output
// example.
class TemplatePage : public QWidget {
    Q_OBJECT
public:
    explicit TemplatePage(TemplatePageConfig config, QWidget *parent = nullptr);

    QStringList entries() const;
    void setEntries(const QStringList &entries);
    bool postingEnabled() const;
    void setPostingEnabled(bool on);
    // "ログのみに出力"; always false on a page without it.
    bool logOnly() const;
    // The least maximum intensity as a code (30: 震度3); 0 on a page without
    // it. A code the box does not offer leaves it as it is.
    int minIntensity() const;
    void setMinIntensity(int scale);

    // The estimate stays "文字数:" until the window's creation is complete.
    void startCounting();
    void stopCounting() { m_counting = false; }
    void CountTweetChar();

signals:
    void outputExampleRequested();
    // The user changed the template or a box of the page.
    void changed();

private:
    void buildControls();
    QHBoxLayout *buildSwitches();
    QWidget *buildItemGroup();
    QWidget *buildLiteralGroup();
    QWidget *buildSeparatorGroup();
    QWidget *buildTemplateGroup();
    void connectButtons();
    // Runs an editing operation on the template; additions and removals recount.
    void edit(const TemplateEditButton &button, bool recount,
              const std::function<bool(TemplateEditState &)> &operation);
    TemplateEditState editState() const;
    void setEditState(const TemplateEditState &state);
    QString selectedSeparatorToken() const;
    QString selectedOfferedItem() const;

    TemplatePageConfig m_config;
    bool m_counting = false;
    QCheckBox *m_enabledBox;
    QCheckBox *m_logOnlyBox = nullptr;
    QComboBox *m_minIntensityBox = nullptr;
    QListWidget *m_itemList;
    QLineEdit *m_literalEdit;
    QLabel *m_literalNotice;
    QList<QRadioButton *> m_separatorRadios;
    QListWidget *m_templateList;
    QLabel *m_lengthLabel;
    QPushButton *m_addItem, *m_addLiteral, *m_addSeparator;
    QPushButton *m_remove, *m_down, *m_up, *m_example;
};

#include "options/feedpage.h"

#include "http/serviceendpoint.h"
#include "options/namedwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString About = QStringLiteral(
    "受信元: P2P地震情報 (api.p2pquake.net) の JSON API。元の情報は気象庁の発表です。\n"
    "このフィードの緊急地震速報は警報のみです (予報は届きません)。\n"
    "現在地の予想震度と到達時刻、精度、画像は含まれないため、"
    "送信条件「警報の発令時のみ」と「現在地予想震度」を満たしません。\n"
    "投稿には「出典: 気象庁」を入れてください (地震情報の既定のテンプレートにあります)。\n"
    "内容と配信は無保証で、緊急地震速報（警報）としての利用は推奨されていません "
    "(P2P地震情報の API 仕様書より)。");

QLabel *wrapped(const char *name, const QString &text) {
    auto *label = Named<QLabel>(name, text);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString FeedHostRefusal(const QString &host) {
    if (ServiceBaseUrl(host))
        return {};
    return QStringLiteral("ホスト名 (必要なら :ポート番号) だけを入力してください");
}

FeedPage::FeedPage(QWidget *parent) : QWidget(parent) {
    m_onBox = Named<QCheckBox>("P2PQuakeBox",
                               QStringLiteral("P2P地震情報から緊急地震速報と地震情報を受け取る"));
    m_hostEdit = Named<QLineEdit>("P2PQuakeHostBox");
    m_hostNotice = wrapped("P2PQuakeHostNotice", QString());
    m_hostNotice->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_hostNotice->hide();
    m_status = Named<QLabel>("FeedStatusLabel");
    m_statusTimer = Named<QTimer>("FeedStatusTimer", this);
    m_statusTimer->setInterval(StatusRefreshMs);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("接続先:"), m_hostEdit);
    fields->addRow(QString(), m_hostNotice);
    fields->addRow(QStringLiteral("状態:"), m_status);
    auto *about = Named<QGroupBox>("FeedAboutGroup", QStringLiteral("このフィードについて"));
    auto *aboutLayout = new QVBoxLayout(about);
    aboutLayout->addWidget(wrapped("FeedAboutLabel", About));

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addWidget(m_onBox);
    page->addLayout(fields);
    page->addWidget(about);
    page->addStretch();

    connect(m_onBox, &QCheckBox::clicked, this, &FeedPage::changed);
    // Each host typed would be a new connection: the host counts once typed.
    connect(m_hostEdit, &QLineEdit::editingFinished, this, [this] {
        showHostRefusal();
        emit changed();
    });
    connect(m_hostEdit, &QLineEdit::textEdited, m_hostNotice, &QLabel::hide);
    connect(m_statusTimer, &QTimer::timeout, this, &FeedPage::refreshStatus);
    refreshStatus();
}

void FeedPage::setStatusSource(std::function<QString()> statusText) {
    m_statusText = std::move(statusText);
    refreshStatus();
}

bool FeedPage::feedOn() const {
    return m_onBox->isChecked();
}

void FeedPage::setFeedOn(bool on) {
    m_onBox->setChecked(on);
}

QString FeedPage::host() const {
    return m_hostEdit->text().trimmed();
}

void FeedPage::setHost(const QString &host) {
    m_hostEdit->setText(host);
    showHostRefusal();
}

void FeedPage::showHostRefusal() {
    const QString refusal = FeedHostRefusal(m_hostEdit->text());
    m_hostNotice->setText(refusal);
    m_hostNotice->setVisible(!refusal.isEmpty());
}

void FeedPage::refreshStatus() {
    m_status->setText(m_statusText ? m_statusText() : QStringLiteral("停止"));
}

void FeedPage::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refreshStatus();
    m_statusTimer->start();
}

void FeedPage::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    m_statusTimer->stop();
}

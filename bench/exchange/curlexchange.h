/*
 * Declares an exchange that runs libcurl transfers on Qt's event loop and keeps one connection
 * between them. The static callbacks receive the object as their self pointer and pass libcurl's
 * wishes to the private methods. A request and a warm-up share the one easy handle and all the
 * fields below, so only one of them can run at a time.
 */
#pragma once

#include "keptexchange.h"

#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <curl/curl.h>
#include <map>
#include <memory>

class QSocketNotifier;

// libcurl's multi interface run by Qt's event loop: one easy handle kept for
// every request, so its connection (in the multi handle's cache) and its TLS
// session stay; libcurl sets TCP_NODELAY itself.
class CurlExchange : public QObject, public KeptExchange {
public:
    CurlExchange(QString host, quint16 port, HttpSettings settings);
    ~CurlExchange() override;

    HttpResult send(const HttpRequest &request) override;

private:
    static int onSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
    static int onTimer(CURLM *multi, long timeoutMs, void *self);
    static size_t onBody(char *data, size_t size, size_t count, void *self);
    static size_t onHeader(char *data, size_t size, size_t count, void *self);
    static curl_socket_t onOpenSocket(void *self, curlsocktype purpose, curl_sockaddr *address);

    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int flags);
    void collectFinished();
    void start(const HttpRequest &request);
    void watchIdleConnection();
    void warmUp();

    QString m_host;
    quint16 m_port;
    HttpSettings m_settings;
    CURLM *m_multi;
    CURL *m_easy;
    // Owned here; the easy handle only points to it.
    curl_slist *m_headerList = nullptr;
    QByteArray m_requestBody;
    QTimer m_timer;
    std::map<curl_socket_t, std::unique_ptr<QSocketNotifier>> m_readers;
    std::map<curl_socket_t, std::unique_ptr<QSocketNotifier>> m_writers;
    std::unique_ptr<QSocketNotifier> m_idleWatch;
    // The kept connection's socket, owned by libcurl and only watched here.
    curl_socket_t m_idleSocket = CURL_SOCKET_BAD;
    // The nested loop send is waiting in, or null when none runs.
    QEventLoop *m_loop = nullptr;
    bool m_running = false;
    // True while the transfer under way is a warm-up, whose answer nobody reads.
    bool m_warming = false;
    CURLcode m_outcome = CURLE_OK;
    bool m_tooLarge = false;
    QByteArray m_body;
    HeaderList m_headers;
};

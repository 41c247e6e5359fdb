/*
 * Runs one HTTP exchange on a network manager shared by the requests. The constructor starts a GET
 * or POST and connects two handlers to the reply, one for redirects and one for the end of the
 * transfer. Both capture the reply and not the request object, so they do not depend on an owner
 * that the completion may destroy. The destructor undoes the connections first and then cancels
 * the transfer.
 */
#include "Platform/Net/HTTPRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QUrl>

namespace platform {

namespace {

QNetworkAccessManager& manager()
{
    static QNetworkAccessManager* shared = new QNetworkAccessManager();   // lives with the process's Qt loop
    return *shared;
}

}  // namespace

struct HTTPRequest::Impl {
    QNetworkReply* reply = nullptr;   // let go with deleteLater: the answer may end its owner
    QMetaObject::Connection redirected;
    QMetaObject::Connection finished;
};

HTTPRequest::HTTPRequest(const URL& url, std::chrono::milliseconds timeout, RedirectCheck redirect, Completion completion,
                         std::optional<Post> post)
    : _impl(std::make_unique<Impl>())
{
    QNetworkRequest request(QUrl(QString::fromStdString(url.absoluteString())));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // Limits a stall, not the whole transfer: Qt aborts when no bytes move for this long, and zero
    // switches the limit off.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    QNetworkReply* reply = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QString::fromStdString(post->contentType));
        reply = manager().post(request, QByteArray(reinterpret_cast<const char*>(post->body.bytes()),
                                                   static_cast<qsizetype>(post->body.length())));
    } else {
        reply = manager().get(request);
    }
    _impl->reply = reply;
    _impl->redirected = QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, redirect = std::move(redirect)](const QUrl& target) {
        // An empty check counts as a refusal. The abort makes the reply emit finished, so a
        // refused redirect still reaches the handler below.
        if (redirect && redirect(URL::fromString(target.toString().toStdString()))) emit reply->redirectAllowed();
        else reply->abort();
    });
    _impl->finished = QObject::connect(reply, &QNetworkReply::finished, reply, [reply, completion = std::move(completion)] {
        const Completion done = completion;   // a copy: the completion may destroy this request
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Qt reports a 404 as an error too, but it comes with a status and so goes on as a
        // Response with its body. Only a failure without a status, such as a refused connection,
        // becomes an Error.
        if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
            done(Error("HTTP", static_cast<std::int64_t>(reply->error()), reply->errorString().toStdString()));
            return;
        }
        const QByteArray body = reply->readAll();
        done(Response{status.toInt(), Data(reinterpret_cast<const std::uint8_t*>(body.constData()), static_cast<std::size_t>(body.size()))});
    });
}

HTTPRequest::~HTTPRequest()
{
    // Must come before abort(), which emits finished on a running reply: still connected, the
    // completion would run from inside this destructor.
    QObject::disconnect(_impl->redirected);
    QObject::disconnect(_impl->finished);
    _impl->reply->abort();
    _impl->reply->deleteLater();
}

}  // namespace platform

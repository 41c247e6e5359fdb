#include "Support/LocalHTTPServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace qbtest {

struct LocalHTTPServer::Impl {
    QTcpServer server;
};

LocalHTTPServer::LocalHTTPServer() : _impl(std::make_unique<Impl>())
{
    _impl->server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_impl->server, &QTcpServer::newConnection, &_impl->server, [this] {
        while (QTcpSocket* socket = _impl->server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request is whole once its head ends; a GET has no body.
                if (!socket->peek(socket->bytesAvailable()).contains("\r\n\r\n")) return;
                const QByteArray head = socket->readAll();
                const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                const std::string path = words.size() >= 2 ? words[1].toStdString() : std::string();
                _requests.push_back(path);
                const std::string bare = path.substr(0, path.find('?'));
                const auto found = _answers.find(bare);
                const Answer answer = found != _answers.end() ? found->second : Answer{404, "", "", "text/plain"};
                std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\nContent-Type: " +
                                    answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                    "\r\nConnection: close\r\n";
                if (!answer.location.empty()) reply += "Location: " + answer.location + "\r\n";
                reply += "\r\n" + answer.body;
                socket->write(reply.data(), static_cast<qint64>(reply.size()));
                socket->disconnectFromHost();
            });
        }
    });
}

LocalHTTPServer::~LocalHTTPServer() = default;

std::string LocalHTTPServer::origin() const
{
    return "http://127.0.0.1:" + std::to_string(_impl->server.serverPort());
}

}  // namespace qbtest

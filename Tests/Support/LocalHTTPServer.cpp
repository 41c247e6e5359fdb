/*
 * Answers HTTP requests from a table of paths, driven by Qt's socket signals. Each connection
 * waits until a whole request is buffered, records it, looks up its answer, then writes the reply
 * and closes. The handlers run only while the event loop turns, so a test that blocks the loop
 * gets no answer.
 */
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
    // Port 0 lets the system pick a free port, which origin() reads back.
    _impl->server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_impl->server, &QTcpServer::newConnection, &_impl->server, [this] {
        while (QTcpSocket* socket = _impl->server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request is whole once its head ends and its body (its Content-Length) came.
                const QByteArray buffered = socket->peek(socket->bytesAvailable());
                const qsizetype headEnd = buffered.indexOf("\r\n\r\n");
                if (headEnd < 0) return;
                const QByteArray head = buffered.left(headEnd);
                qsizetype bodyLength = 0;
                QByteArray contentType;
                // Splitting at the line feed leaves a carriage return on each line, which
                // trimmed() takes off the values.
                for (const QByteArray& line : head.split('\n')) {
                    const qsizetype colon = line.indexOf(':');
                    if (colon < 0) continue;
                    const QByteArray name = line.left(colon).trimmed().toLower();
                    if (name == "content-length") bodyLength = line.mid(colon + 1).trimmed().toLongLong();
                    if (name == "content-type") contentType = line.mid(colon + 1).trimmed();
                }
                // The 4 is the blank line's "\r\n\r\n". With a head of 50 bytes and a
                // Content-Length of 5, nothing is consumed until 59 bytes are there.
                if (buffered.size() < headEnd + 4 + bodyLength) return;
                const QByteArray whole = socket->read(headEnd + 4 + bodyLength);
                const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
                const std::string path = words.size() >= 2 ? words[1].toStdString() : std::string();
                _requests.push_back(path);
                _received.push_back({words.empty() ? std::string() : words[0].toStdString(), path, contentType.toStdString(),
                                     whole.mid(headEnd + 4).toStdString()});
                // The query is dropped for the lookup only: "/a?x=1" gets the answer set for "/a"
                // but is recorded in full.
                const std::string bare = path.substr(0, path.find('?'));
                const auto found = _answers.find(bare);
                const Answer answer = found != _answers.end() ? found->second : Answer{404, "", "", "text/plain"};
                // By now the request is recorded, so a test can see that it arrived even though no
                // reply follows.
                if (answer.silent) return;
                std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " Answer\r\nContent-Type: " +
                                    answer.contentType + "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                                    "\r\nConnection: close\r\n";
                if (!answer.location.empty()) reply += "Location: " + answer.location + "\r\n";
                reply += "\r\n" + answer.body;
                socket->write(reply.data(), static_cast<qint64>(reply.size()));
                // Closes only after the pending reply has been written out.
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

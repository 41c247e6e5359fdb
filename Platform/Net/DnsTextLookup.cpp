#include "Platform/Net/DnsTextLookup.h"

#include <QDnsLookup>
#include <QObject>

namespace platform {

struct DnsTextLookup::Impl {
    QDnsLookup* lookup = new QDnsLookup();   // let go with deleteLater: the answer may end its owner
    QMetaObject::Connection finished;
};

DnsTextLookup::DnsTextLookup(const std::string& name, Completion completion) : _impl(std::make_unique<Impl>())
{
    QDnsLookup* lookup = _impl->lookup;
    lookup->setType(QDnsLookup::TXT);
    lookup->setName(QString::fromStdString(name));
    _impl->finished = QObject::connect(lookup, &QDnsLookup::finished, [lookup, completion = std::move(completion)] {
        // A copy: the completion may destroy this look-up, and the connection with it.
        const Completion done = completion;
        if (lookup->error() != QDnsLookup::NoError) {
            done(Error("DNS", static_cast<std::int64_t>(lookup->error()), lookup->errorString().toStdString()));
            return;
        }
        std::vector<std::string> strings;
        for (const QDnsTextRecord& record : lookup->textRecords())
            for (const QByteArray& value : record.values()) strings.push_back(value.toStdString());
        done(std::move(strings));
    });
    lookup->lookup();
}

DnsTextLookup::~DnsTextLookup()
{
    QObject::disconnect(_impl->finished);
    _impl->lookup->abort();
    _impl->lookup->deleteLater();
}

}  // namespace platform

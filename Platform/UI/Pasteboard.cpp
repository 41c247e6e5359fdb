/*
 * Keeps items, each a map from type to bytes, on the system clipboard when a GUI application
 * exists and in memory otherwise. Writing packs the list into a binary property list under one
 * MIME type of its own, and items() unpacks it. The type queries go through items(), so they work
 * the same in both cases. Plain text is also stored as ordinary clipboard text, which is what
 * string() reads there.
 */
#include "Platform/UI/Pasteboard.h"

#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/GuiApplication.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform {
namespace {

const QString mimeType() { return QString::fromLatin1(Pasteboard::kItemsMimeType.data(), Pasteboard::kItemsMimeType.size()); }

QByteArray encoded(const std::vector<Pasteboard::Item>& items)
{
    ValueArray list;
    for (const Pasteboard::Item& item : items) {
        ValueDictionary entry;
        for (const auto& [type, bytes] : item) entry.emplace(type, Value(bytes));
        list.emplace_back(std::move(entry));
    }
    const Result<Data> data = PropertyList::write(Value(std::move(list)), PropertyList::Format::binary);
    // A failed write gives empty bytes, so the callers cannot tell it from success.
    if (!data) return {};
    return QByteArray(reinterpret_cast<const char*>(data->span().data()), static_cast<qsizetype>(data->length()));
}

// What another program (or a damaged clipboard) put there is outside input: only lists of
// dictionaries of bytes are taken.
std::vector<Pasteboard::Item> decoded(const QByteArray& bytes)
{
    std::vector<Pasteboard::Item> items;
    const Result<Value> list = PropertyList::read(Data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                       static_cast<std::size_t>(bytes.size())));
    // Unreadable data, or a root that is not a list, counts as no items.
    if (!list || !list->isArray()) return items;
    for (const Value& entry : list->asArray()) {
        if (!entry.isDictionary()) continue;
        Pasteboard::Item item;
        for (const auto& [type, value] : entry.asDictionary())
            if (value.kind() == ValueKind::data) item.emplace(type, value.asData());
        // An entry without any byte values is still added, as an empty item.
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

Pasteboard& Pasteboard::general()
{
    static Pasteboard pasteboard;
    return pasteboard;
}

void Pasteboard::setItems(std::vector<Item> items)
{
    if (!GuiApplication::exists()) {
        // Items kept here do not move to the clipboard if an application is created later; items()
        // then reads the clipboard instead.
        _items = std::move(items);
        return;
    }
    auto* mime = new QMimeData;  // the clipboard takes it over
    mime->setData(mimeType(), encoded(items));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void Pasteboard::setString(const std::string& text)
{
    std::vector<Item> items{Item{{std::string(kPlainTextType), Data::fromString(text)}}};
    if (!GuiApplication::exists()) {
        _items = std::move(items);
        return;
    }
    auto* mime = new QMimeData;  // the clipboard takes it over
    mime->setData(mimeType(), encoded(items));
    // Other programs do not know the item format, so the text goes in a second time in the common
    // form.
    mime->setText(QString::fromStdString(text));
    QGuiApplication::clipboard()->setMimeData(mime);
}

std::string Pasteboard::string() const
{
    if (GuiApplication::exists()) {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        return mime && mime->hasText() ? mime->text().toStdString() : std::string();
    }
    const std::vector<Data> texts = dataForType(kPlainTextType);
    // Only the first text is used. The length is passed along, so zero bytes inside the text do
    // not cut it short.
    return texts.empty() ? std::string() : std::string(reinterpret_cast<const char*>(texts.front().bytes()), texts.front().length());
}

std::vector<Pasteboard::Item> Pasteboard::items() const
{
    if (!GuiApplication::exists()) return _items;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    // Content without the item format, such as text copied in another program, gives an empty
    // list.
    if (!mime || !mime->hasFormat(mimeType())) return {};
    return decoded(mime->data(mimeType()));
}

std::vector<Data> Pasteboard::dataForType(std::string_view type) const
{
    std::vector<Data> found;
    // On the clipboard path each call unpacks the whole list again, so several queries in a row
    // are better made on one items() result.
    for (const Item& item : items())
        if (const auto bytes = item.find(type); bytes != item.end()) found.push_back(bytes->second);
    return found;
}

bool Pasteboard::containsType(std::string_view type) const
{
    for (const Item& item : items())
        if (item.contains(type)) return true;
    return false;
}

}  // namespace platform

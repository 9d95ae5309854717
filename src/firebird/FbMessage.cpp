/*
 * Converts between Firebird message buffers and the program's values. DescribeColumns and LayoutOf
 * read a statement's metadata once: the first for callers, the second as per-field offsets that
 * DecodeValue and DecodeValueInto use on each fetched row. Text turns from ISO 8859-1 into UTF-8
 * unless the field's character set is kOctets. Blobs are read whole while decoding, so decoding
 * needs the row's attachment and transaction. Every client call runs inside Call, so failures
 * surface as EFbError.
 */
#include "firebird/FbMessage.h"

#include "text/TextEncoding.h"

#include <cstring>

namespace orv::fb::detail {

namespace {

constexpr unsigned kOctets = 1;

// SQL_D_FLOAT is reported as a double too, and any code not listed becomes fbtOther rather than
// failing.
TFbType TypeOf(unsigned sqlType) {
    switch (sqlType) {
    case SQL_TEXT:
        return TFbType::fbtChar;
    case SQL_VARYING:
        return TFbType::fbtVarChar;
    case SQL_SHORT:
        return TFbType::fbtSmallInt;
    case SQL_LONG:
        return TFbType::fbtInteger;
    case SQL_INT64:
        return TFbType::fbtBigInt;
    case SQL_FLOAT:
        return TFbType::fbtFloat;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TFbType::fbtDouble;
    case SQL_TYPE_DATE:
        return TFbType::fbtDate;
    case SQL_TYPE_TIME:
        return TFbType::fbtTime;
    case SQL_TIMESTAMP:
        return TFbType::fbtTimestamp;
    case SQL_BLOB:
        return TFbType::fbtBlob;
    case SQL_BOOLEAN:
        return TFbType::fbtBoolean;
    default:
        return TFbType::fbtOther;
    }
}

// Reads through memcpy because field offsets in the message buffer need not be aligned for T.
template <typename T> T Load(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Fills only the date parts; DecodeTime adds the time for TIMESTAMP columns.
TFbTimestamp DecodeDate(ISC_DATE date) {
    unsigned y = 0, m = 0, d = 0;
    Util()->decodeDate(date, &y, &m, &d);
    TFbTimestamp ts;
    ts.year = static_cast<int>(y);
    ts.month = static_cast<int>(m);
    ts.day = static_cast<int>(d);
    return ts;
}

void DecodeTime(ISC_TIME time, TFbTimestamp& ts) {
    unsigned h = 0, mi = 0, s = 0, f = 0;
    Util()->decodeTime(time, &h, &mi, &s, &f);
    ts.hour = static_cast<int>(h);
    ts.minute = static_cast<int>(mi);
    ts.second = static_cast<int>(s);
    ts.fraction = static_cast<int>(f);
}

// Integers with a scale keep their exact digits: a stored 12345 with scale -2 becomes
// TFbScaled{12345, -2}, not a rounded double; scale 0 gives the plain integer.
TFbValue ScaledOrPlain(std::int64_t v, int scale) {
    if (scale == 0)
        return v;
    return TFbScaled{v, scale};
}

} // namespace

std::vector<TFbColumn> DescribeColumns(Firebird::IMessageMetadata* meta) {
    return Call([&](Firebird::ThrowStatusWrapper* st) {
        std::vector<TFbColumn> columns;
        const unsigned count = meta->getCount(st);
        columns.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            TFbColumn c;
            c.name = text::Latin1ToUtf8(meta->getAlias(st, i));
            c.field = text::Latin1ToUtf8(meta->getField(st, i));
            c.relation = text::Latin1ToUtf8(meta->getRelation(st, i));
            // The lowest bit of the type code only marks the column nullable, so it is cleared
            // before matching.
            const unsigned sqlType = meta->getType(st, i) & ~1u;
            c.type = TypeOf(sqlType);
            c.subType = meta->getSubType(st, i);
            c.scale = meta->getScale(st, i);
            c.charset = static_cast<int>(meta->getCharSet(st, i));
            c.nullable = meta->isNullable(st, i);
            const unsigned length = meta->getLength(st, i);
            // Every connection uses a one-byte character set, so bytes are characters.
            c.size = static_cast<int>(length);
            columns.push_back(std::move(c));
        }
        return columns;
    });
}

// Gives, per field, where its value and its null flag sit in the buffer; the decoders index this
// for every row.
std::vector<TFieldLayout> LayoutOf(Firebird::IMessageMetadata* meta) {
    return Call([&](Firebird::ThrowStatusWrapper* st) {
        std::vector<TFieldLayout> out;
        const unsigned count = meta->getCount(st);
        for (unsigned i = 0; i < count; ++i)
            out.push_back({meta->getType(st, i) & ~1u, meta->getOffset(st, i),
                           meta->getNullOffset(st, i), meta->getLength(st, i),
                           meta->getScale(st, i), meta->getSubType(st, i),
                           meta->getCharSet(st, i)});
        return out;
    });
}

void DecodeValueInto(const TFieldLayout& f, const unsigned char* buffer,
                     Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                     TFbValue& value) {
    const bool isText = f.type == SQL_TEXT || f.type == SQL_VARYING;
    // Non-text values and NULLs take the general path; a nonzero null indicator means NULL.
    if (!isText || Load<short>(buffer + f.nullOffset)) {
        value = DecodeValue(f, buffer, attachment, transaction);
        return;
    }
    // Text into the string the value already holds: no allocation once it is large enough.
    const unsigned char* p = buffer + f.offset;
    const char* bytes = reinterpret_cast<const char*>(p);
    std::size_t length = f.length;
    // A VARYING value starts with a two-byte length: for "AB" the bytes are length 2, then 'A',
    // 'B', so the text begins two bytes in.
    if (f.type == SQL_VARYING) {
        length = Load<unsigned short>(p);
        bytes += 2;
    }
    // Reuses the string already in the variant; any other alternative is first replaced by an
    // empty string.
    std::string* out = std::get_if<std::string>(&value);
    if (!out)
        out = &value.emplace<std::string>();
    out->clear();
    if ((f.charset & 0xFF) == kOctets) {
        out->append(bytes, length);
        return;
    }
    text::AppendLatin1AsUtf8(*out, std::string_view(bytes, length));
}

TFbValue DecodeValue(const TFieldLayout& f, const unsigned char* buffer,
                     Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
    // A nonzero null indicator means SQL NULL, returned as monostate whatever the field's type.
    if (Load<short>(buffer + f.nullOffset))
        return std::monostate{};
    const unsigned char* p = buffer + f.offset;
    auto textValue = [&](std::string raw) -> TFbValue {
        if ((f.charset & 0xFF) == kOctets)
            return raw;
        return text::Latin1ToUtf8(raw);
    };
    switch (f.type) {
    case SQL_TEXT:
        return textValue(std::string(reinterpret_cast<const char*>(p), f.length));
    case SQL_VARYING: {
        const auto len = Load<unsigned short>(p);
        return textValue(std::string(reinterpret_cast<const char*>(p + 2), len));
    }
    case SQL_SHORT:
        return ScaledOrPlain(Load<std::int16_t>(p), f.scale);
    case SQL_LONG:
        return ScaledOrPlain(Load<std::int32_t>(p), f.scale);
    case SQL_INT64:
        return ScaledOrPlain(Load<std::int64_t>(p), f.scale);
    case SQL_FLOAT:
        return static_cast<double>(Load<float>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return Load<double>(p);
    case SQL_BOOLEAN:
        return Load<unsigned char>(p) != 0;
    case SQL_TYPE_DATE:
        return DecodeDate(Load<ISC_DATE>(p));
    case SQL_TYPE_TIME: {
        TFbTimestamp ts;
        DecodeTime(Load<ISC_TIME>(p), ts);
        return ts;
    }
    // The date half fills a fresh TFbTimestamp and the time half is written into the same one.
    case SQL_TIMESTAMP: {
        const auto raw = Load<ISC_TIMESTAMP>(p);
        TFbTimestamp ts = DecodeDate(raw.timestamp_date);
        DecodeTime(raw.timestamp_time, ts);
        return ts;
    }
    case SQL_BLOB: {
        std::string bytes = ReadBlob(attachment, transaction, Load<ISC_QUAD>(p));
        // Only text blobs (subtype 1) outside kOctets are converted; binary blobs come back as raw
        // bytes.
        if (f.subType == 1 && (f.charset & 0xFF) != kOctets)
            return text::Latin1ToUtf8(bytes);
        return bytes;
    }
    default:
        throw EFbError("Data type " + std::to_string(f.type) + " is not supported.");
    }
}

std::string ReadBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                     const ISC_QUAD& id) {
    return Call([&](Firebird::ThrowStatusWrapper* st) {
        ISC_QUAD blobId = id;
        TRef<Firebird::IBlob> blob(attachment->openBlob(st, transaction, &blobId, 0, nullptr));
        std::string out;
        // Reused for every segment; a long blob arrives over several getSegment calls, each
        // appended in turn.
        std::vector<char> segment(65535);
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(st, segment.size(), segment.data(), &got);
            // Ends at the first result that is neither a full nor a partial segment, which is how
            // the end of the blob is reported.
            if (rc != Firebird::IStatus::RESULT_OK && rc != Firebird::IStatus::RESULT_SEGMENT)
                break;
            out.append(segment.data(), got);
        }
        // A successful close releases the blob, so forget keeps TRef from releasing it again; if
        // anything before throws, TRef releases it.
        blob->close(st);
        blob.forget();
        return out;
    });
}

ISC_QUAD WriteBlob(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                   const std::string& bytes) {
    return Call([&](Firebird::ThrowStatusWrapper* st) {
        ISC_QUAD id{};
        TRef<Firebird::IBlob> blob(attachment->createBlob(st, transaction, &id, 0, nullptr));
        // 70000 bytes go as 32768, 32768 and 2464; empty input writes no segment but still creates
        // an empty blob.
        constexpr std::size_t kSegment = 32768;
        for (std::size_t pos = 0; pos < bytes.size(); pos += kSegment) {
            const std::size_t n = std::min(kSegment, bytes.size() - pos);
            blob->putSegment(st, static_cast<unsigned>(n), bytes.data() + pos);
        }
        blob->close(st);
        blob.forget();
        return id;
    });
}

} // namespace orv::fb::detail

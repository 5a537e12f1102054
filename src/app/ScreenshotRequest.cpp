#include "app/Screenshot.h"

#include "l10n/L10n.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace Screenshot {

namespace {

const QByteArray requestWord = "screenshot ";

// The part of an unreadable request quoted back to its sender.
constexpr qsizetype quotedBytes = 80;

QString unreadable(const QString& what) {
    return L10n::t(QStringLiteral("Petición no válida: %@")).replace(QStringLiteral("%@"), what);
}

// A display number as --display takes it: a whole number from 0 up that fits an int. JSON has only
// doubles, so 1.0 counts as 1; a fraction, a negative or a huge number is refused.
std::optional<int> displayNumber(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double n = value.toDouble();
    if (!std::isfinite(n) || n < 0 || n > INT_MAX || std::floor(n) != n) return std::nullopt;
    return int(n);
}

}  // namespace

QByteArray request(const CommandLine::Screenshot& options) {
    QJsonObject o;
    if (options.display) o.insert(QStringLiteral("display"), *options.display);
    if (options.lastRegion) o.insert(QStringLiteral("region"), QStringLiteral("last"));
    if (options.toClipboard) o.insert(QStringLiteral("clipboard"), true);
    if (options.format != ImageFormat::Format::png)
        o.insert(QStringLiteral("format"), ImageFormat::name(options.format));
    return requestWord + QJsonDocument(o).toJson(QJsonDocument::Compact);
}

bool isRequest(const QByteArray& command) { return command.startsWith(requestWord); }

Reading fromRequest(const QByteArray& command) {
    const QByteArray body = command.mid(requestWord.size());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    Reading reading;
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        reading.problem = unreadable(QString::fromUtf8(body.left(quotedBytes)));
        return reading;
    }
    const QJsonObject o = document.object();
    CommandLine::Screenshot& options = reading.options;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = it.key();
        if (key == QLatin1String("display")) {
            options.display = displayNumber(it.value());
            if (!options.display) reading.problem = CommandLine::displayProblem();
        } else if (key == QLatin1String("region")) {
            options.lastRegion = true;
            if (it.value() != QJsonValue(QStringLiteral("last"))) reading.problem = CommandLine::regionProblem();
        } else if (key == QLatin1String("clipboard")) {
            options.toClipboard = it.value().toBool();
            if (!it.value().isBool()) reading.problem = unreadable(key);
        } else if (key == QLatin1String("format")) {
            const std::optional<ImageFormat::Format> format = ImageFormat::fromName(it.value().toString());
            options.format = format.value_or(ImageFormat::Format::png);
            if (!it.value().isString() || !format) reading.problem = CommandLine::formatProblem();
        } else {
            reading.problem = CommandLine::unknownOption(key);
        }
        if (reading.problem) return reading;
    }
    reading.problem = CommandLine::screenshotConflict(options);
    return reading;
}

QByteArray answer(const QByteArray& png) { return "ok " + QByteArray::number(png.size()) + '\n' + png; }

QByteArray failure(const QString& error) {
    QString line = error;
    line.replace(u'\n', u' ');
    return "error " + line.toUtf8() + '\n';
}

std::optional<Answer> readAnswer(const QByteArray& bytes) {
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0) return std::nullopt;
    const QByteArray head = bytes.left(end);
    if (head.startsWith("error ")) return Answer{false, {}, QString::fromUtf8(head.mid(6))};
    if (!head.startsWith("ok ")) return std::nullopt;
    bool ok = false;
    const qsizetype size = head.mid(3).toLongLong(&ok);
    if (!ok || size < 0 || bytes.size() - end - 1 != size) return std::nullopt;
    return Answer{true, bytes.mid(end + 1), {}};
}

}  // namespace Screenshot

// The recogniser module: Tesseract 5 (its LSTM engine) through its C++ interface, with the language
// data that the system installs (Debian: /usr/share/tesseract-ocr/5/tessdata, or $TESSDATA_PREFIX).
// The program loads it on first use (ModuleReader.cpp) and calls its one function.
#include "text/TextModule.h"
#include "text/TextPicture.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The density the enlarged picture stands for: a point of a display is 1/96 inch on Linux desktops.
constexpr double pointsPerInch = 96;

// Below this mean word confidence (0 to 100) what came out is the recogniser's guesswork on a
// picture without text (a photograph, a gradient): it reads as nothing found.
constexpr int leastConfidence = 40;

bool cancelled(void* flag, int) { return static_cast<const std::atomic<bool>*>(flag)->load(); }

// The text without the blanks at its ends of lines and at its end; the spaces inside a line stay as
// the recogniser gave them (the indentation of code, the columns of a table).
QString tidy(const QString& raw) {
    QStringList lines = raw.split(u'\n');
    for (QString& line : lines) {
        qsizetype end = line.size();
        while (end > 0 && line[end - 1].isSpace()) --end;
        line.truncate(end);
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    while (!lines.isEmpty() && lines.front().isEmpty()) lines.removeFirst();
    return lines.join(u'\n');
}

bool hasLetterOrDigit(const QString& text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber()) return true;
    return false;
}

TextReader::Reading read(const QImage& picture, double scale, const QString& languages,
                         const std::atomic<bool>* cancel) {
    TextReader::Reading reading;
    const QImage grey = TextPicture::prepare(picture, scale);
    if (grey.isNull() || grey.width() < 3 || grey.height() < 3) return reading;

    // The recogniser's own chatter goes nowhere (Leptonica's under it too): neither the agent's
    // standard error nor the text command's is a place for it.
    static const int quietPictures = setMsgSeverity(L_SEVERITY_NONE);
    (void)quietPictures;
    tesseract::TessBaseAPI api;
    const std::vector<std::string> names{"debug_file"}, values{"/dev/null"};
    if (api.Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false)
        != 0) {
        reading.error = QStringLiteral("no language data for ") + languages;
        return reading;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetVariable("preserve_interword_spaces", "1");
    api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    api.SetSourceResolution(int(pointsPerInch * scale * TextPicture::enlargement(scale)));

    tesseract::ETEXT_DESC monitor;
    if (cancel) {
        monitor.cancel = &cancelled;
        monitor.cancel_this = const_cast<std::atomic<bool>*>(cancel);
    }
    const int status = api.Recognize(&monitor);
    if (cancel && cancel->load()) {
        reading.cancelled = true;
        return reading;
    }
    if (status != 0) return reading;
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    if (!text) return reading;
    const QString found = tidy(QString::fromUtf8(text.get()));
    if (hasLetterOrDigit(found) && api.MeanTextConf() >= leastConfidence) reading.text = found;
    return reading;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void glimmerly_texto_read(const TextModule::Call* call) {
    *call->reading = read(*call->picture, call->scale, *call->languages, call->cancel);
}

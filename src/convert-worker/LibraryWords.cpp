/*
 * Turns ImageMagick's exception text into words a user may read, and gathers them into
 * LibraryReports. plainWords strips each " @ warning/", " @ error/" or " @ fatal/" source location
 * up to the next space or closing parenthesis. It then strips the empty file-name quotes and the
 * empty parentheses those removals can leave, and finally the blanks around the text. wandReport
 * reads and frees the wand's exception text; on ImageMagick 6, readingReport also weighs the
 * exception kept on the wand's current picture.
 */
#include "LibraryWords.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
bool startsLocation(const std::string& text, std::size_t at) {
    for (const char* kind : {"warning/", "error/", "fatal/"})
        if (text.compare(at, std::strlen(kind), kind) == 0)
            return true;
    return false;
}

void eraseEvery(std::string& text, const std::string& piece) {
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at))
        text.erase(at, piece.size());
}

void trim(std::string& text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    const auto first = std::find_if_not(text.begin(), text.end(), blank);
    text.erase(text.begin(), first);
}
} // namespace

std::string plainWords(std::string text) {
    // A " @ " not followed by a location kind stays, and the search moves past it. A location is
    // erased from its space up to the next space or ')', so "bad (x @ error/jpeg.c/R/1)" becomes
    // "bad (x)".
    for (std::size_t at = text.find(" @ "); at != std::string::npos; at = text.find(" @ ", at)) {
        if (!startsLocation(text, at + 3)) {
            at += 3;
            continue;
        }
        const std::size_t end = text.find_first_of(" )", at + 3);
        text.erase(at, (end == std::string::npos ? text.size() : end) - at);
    }
    eraseEvery(text, " `'");
    eraseEvery(text, "`'");
    // These run after locations are gone, so a description that was only a location, as in "reason
    // ( @ error/x.c/f/1)", first becomes "reason ()" and then "reason".
    eraseEvery(text, " ()");
    trim(text);
    return text;
}

std::string plainWords(const char* reason, const char* description) {
    std::string words = reason ? reason : "";
    if (description && *description)
        words += std::string(" (") + description + ")";
    return plainWords(std::move(words));
}

LibraryReport wandReport(MagickWand* wand) {
    LibraryReport report;
    // The severity comes back through the pointer; the text is allocated by the library and must
    // be released with MagickRelinquishMemory, never free.
    char* text = MagickGetException(wand, &report.severity);
    if (text) {
        report.words = plainWords(text);
        MagickRelinquishMemory(text);
    }
    return report;
}

LibraryReport readingReport(MagickWand* wand) {
    LibraryReport report = wandReport(wand);
#if MagickLibVersion < 0x700
    // Asking a wand without pictures for one would add an error of its own.
    if (MagickGetNumberImages(wand) == 0)
        return report;
    const ExceptionInfo& said = GetImageFromMagickWand(wand)->exception;
    // ExceptionType values rise with severity, so the picture's exception replaces the wand's only
    // when strictly worse; on a tie the wand's words stay.
    if (said.severity > report.severity) {
        report.severity = said.severity;
        report.words = plainWords(said.reason, said.description);
    }
#endif
    return report;
}

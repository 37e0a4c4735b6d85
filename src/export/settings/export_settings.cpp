#include "export/settings/export_settings.h"

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/calendar.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/log.h"

namespace kelvra {
namespace {

template <typename Enum, std::size_t N>
Enum fromTable(const std::array<const char*, N>& table, const nlohmann::json& json,
               const char* typeName) {
  const auto raw = json.get<std::string>();
  for (std::size_t i = 0; i < N; ++i)
    if (raw == table[i]) return static_cast<Enum>(i);
  throw std::invalid_argument(std::string("Cannot initialize ") + typeName +
                              " from invalid value " + raw);
}

constexpr std::array<const char*, 4> kDelimiterRaw{",", "\t", ";", "|"};
constexpr std::array<const char*, 3> kQuoteRaw{"always", "whenNeeded", "never"};
constexpr std::array<const char*, 2> kStructureRaw{"flat", "nested"};
constexpr std::array<const char*, 3> kTableRaw{"github", "simple", "html"};
constexpr std::array<const char*, 2> kHeadingRaw{"atx", "setext"};
constexpr std::array<const char*, 2> kFrontmatterRaw{"yaml", "toml"};
constexpr std::array<const char*, 4> kTimestampRaw{"iso8601Full", "iso8601DateHour", "dateOnly",
                                                   "unixEpoch"};
constexpr std::array<const char*, 4> kTimestampLabel{"ISO 8601 Full", "ISO 8601 Date+Hour",
                                                     "Date Only", "Unix Timestamp"};
constexpr std::array<const char*, 9> kRangeRaw{"today",    "yesterday", "last7Days",
                                               "last30Days", "thisWeek", "lastWeek",
                                               "thisMonth", "lastMonth", "thisYear"};
constexpr std::array<const char*, 9> kRangeLabel{"Today",     "Yesterday",  "Last 7 Days",
                                                 "Last 30 Days", "This Week", "Last Week",
                                                 "This Month", "Last Month", "This Year"};

UDate toUDate(ExportDate date) {
  return static_cast<UDate>(
      std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}
ExportDate fromUDate(UDate date) {
  return ExportDate(std::chrono::duration_cast<ExportDate::duration>(
      std::chrono::milliseconds(static_cast<long long>(std::llround(date)))));
}

std::string icuFormat(const char* pattern, ExportDate date) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString::fromUTF8(pattern),
                                  icu::Locale("en_US_POSIX"), status);
  if (U_FAILURE(status)) return {};
  formatter.adoptTimeZone(icu::TimeZone::createDefault());
  icu::UnicodeString out;
  formatter.format(toUDate(date), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::unique_ptr<icu::Calendar> currentCalendar(ExportDate now) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu::TimeZone::createDefault(), status));
  if (U_FAILURE(status)) throw std::runtime_error("calendar unavailable");
  calendar->setTime(toUDate(now), status);
  return calendar;
}

void toStartOfDay(icu::Calendar& calendar) {
  calendar.set(UCAL_HOUR_OF_DAY, 0);
  calendar.set(UCAL_MINUTE, 0);
  calendar.set(UCAL_SECOND, 0);
  calendar.set(UCAL_MILLISECOND, 0);
}

ExportDate timeOf(icu::Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  return fromUDate(calendar.getTime(status));
}

ExportDate startOfDay(ExportDate date) {
  auto calendar = currentCalendar(date);
  toStartOfDay(*calendar);
  return timeOf(*calendar);
}

ExportDate shifted(ExportDate date, UCalendarDateFields field, int amount) {
  auto calendar = currentCalendar(date);
  UErrorCode status = U_ZERO_ERROR;
  calendar->add(field, amount, status);
  return timeOf(*calendar);
}

// Start of the week, month or year containing `date`, and the start of the next.
std::pair<ExportDate, ExportDate> enclosing(ExportDate date, UCalendarDateFields unit) {
  auto calendar = currentCalendar(date);
  UErrorCode status = U_ZERO_ERROR;
  if (unit == UCAL_WEEK_OF_YEAR) {
    const int weekday = calendar->get(UCAL_DAY_OF_WEEK, status);
    const int back = (weekday - calendar->getFirstDayOfWeek() + 7) % 7;
    calendar->add(UCAL_DATE, -back, status);
  } else if (unit == UCAL_MONTH) {
    calendar->set(UCAL_DATE, 1);
  } else {
    calendar->set(UCAL_DAY_OF_YEAR, 1);
  }
  toStartOfDay(*calendar);
  const ExportDate start = timeOf(*calendar);
  calendar->add(unit == UCAL_WEEK_OF_YEAR ? UCAL_DATE : unit, unit == UCAL_WEEK_OF_YEAR ? 7 : 1,
                status);
  toStartOfDay(*calendar);
  return {start, timeOf(*calendar)};
}

std::atomic<bool> g_reportedUndecodable{false};

template <typename T>
void putOptional(nlohmann::json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}
template <typename T>
void getOptional(const nlohmann::json& json, const char* key, std::optional<T>& value) {
  if (json.contains(key)) value = json.at(key).get<T>();
}

}  // namespace

std::string rawValue(CSVDelimiter value) { return kDelimiterRaw[static_cast<int>(value)]; }
std::string rawValue(CSVQuoteStyle value) { return kQuoteRaw[static_cast<int>(value)]; }
std::string rawValue(JSONStructure value) { return kStructureRaw[static_cast<int>(value)]; }
std::string rawValue(MarkdownTableStyle value) { return kTableRaw[static_cast<int>(value)]; }
std::string rawValue(MarkdownHeadingStyle value) { return kHeadingRaw[static_cast<int>(value)]; }
std::string rawValue(FrontmatterStyle value) { return kFrontmatterRaw[static_cast<int>(value)]; }

std::string rawValue(ExportTimestampFormat value) { return kTimestampRaw[static_cast<int>(value)]; }
std::string displayName(ExportTimestampFormat value) {
  return kTimestampLabel[static_cast<int>(value)];
}

std::string format(ExportTimestampFormat value, ExportDate date) {
  switch (value) {
    case ExportTimestampFormat::iso8601Full: return icuFormat("yyyy-MM-dd'T'HH:mm:ssXXX", date);
    case ExportTimestampFormat::iso8601DateHour: return icuFormat("yyyy-MM-dd'T'HH", date);
    case ExportTimestampFormat::dateOnly: return icuFormat("yyyy-MM-dd", date);
    case ExportTimestampFormat::unixEpoch: {
      const auto seconds =
          std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
      return std::to_string(seconds);  // duration_cast truncates toward zero
    }
  }
  return {};
}

const std::vector<RelativeDateRange>& allRelativeDateRanges() {
  static const std::vector<RelativeDateRange> all = [] {
    std::vector<RelativeDateRange> v;
    for (std::size_t i = 0; i < kRangeRaw.size(); ++i)
      v.push_back(static_cast<RelativeDateRange>(i));
    return v;
  }();
  return all;
}
std::string rawValue(RelativeDateRange value) { return kRangeRaw[static_cast<int>(value)]; }
std::optional<RelativeDateRange> relativeDateRangeFromRaw(const std::string& raw) {
  for (std::size_t i = 0; i < kRangeRaw.size(); ++i)
    if (raw == kRangeRaw[i]) return static_cast<RelativeDateRange>(i);
  return std::nullopt;
}
std::string displayName(RelativeDateRange value) { return kRangeLabel[static_cast<int>(value)]; }

std::pair<ExportDate, ExportDate> dateRange(RelativeDateRange value, ExportDate now) {
  switch (value) {
    case RelativeDateRange::today: return {startOfDay(now), now};
    case RelativeDateRange::yesterday:
      return {startOfDay(shifted(now, UCAL_DATE, -1)), startOfDay(now)};
    case RelativeDateRange::last7Days: return {startOfDay(shifted(now, UCAL_DATE, -7)), now};
    case RelativeDateRange::last30Days: return {startOfDay(shifted(now, UCAL_DATE, -30)), now};
    case RelativeDateRange::thisWeek: return {enclosing(now, UCAL_WEEK_OF_YEAR).first, now};
    case RelativeDateRange::lastWeek:
      return enclosing(shifted(now, UCAL_WEEK_OF_YEAR, -1), UCAL_WEEK_OF_YEAR);
    case RelativeDateRange::thisMonth: return {enclosing(now, UCAL_MONTH).first, now};
    case RelativeDateRange::lastMonth: return enclosing(shifted(now, UCAL_MONTH, -1), UCAL_MONTH);
    case RelativeDateRange::thisYear: return {enclosing(now, UCAL_YEAR).first, now};
  }
  return {now, now};
}

// --- settings JSON --------------------------------------------------------

void to_json(nlohmann::json& json, const ExportSettings& s) {
  json = nlohmann::json::object();
  json["timestampFormat"] = rawValue(s.timestampFormat);
  json["csvOptions"] = {{"delimiter", rawValue(s.csvOptions.delimiter)},
                        {"quoteStyle", rawValue(s.csvOptions.quoteStyle)},
                        {"includeHeader", s.csvOptions.includeHeader},
                        {"includeMetadataComments", s.csvOptions.includeMetadataComments}};
  json["jsonOptions"] = {{"structure", rawValue(s.jsonOptions.structure)},
                         {"prettyPrint", s.jsonOptions.prettyPrint},
                         {"includeMetadata", s.jsonOptions.includeMetadata},
                         {"sortKeys", s.jsonOptions.sortKeys}};
  const auto& md = s.markdownOptions;
  json["markdownOptions"] = {{"includeTableOfContents", md.includeTableOfContents},
                             {"includeMetadataHeader", md.includeMetadataHeader},
                             {"tableStyle", rawValue(md.tableStyle)},
                             {"headingStyle", rawValue(md.headingStyle)},
                             {"includeHorizontalRules", md.includeHorizontalRules},
                             {"includeEmoji", md.includeEmoji},
                             {"linkAppsToNotes", md.linkAppsToNotes}};
  const auto& ob = s.obsidianOptions;
  json["obsidianOptions"] = {{"includeFrontmatter", ob.includeFrontmatter},
                             {"frontmatterStyle", rawValue(ob.frontmatterStyle)},
                             {"includeWikiLinks", ob.includeWikiLinks},
                             {"includeTags", ob.includeTags},
                             {"includeAliases", ob.includeAliases},
                             {"dailyNoteFormat", ob.dailyNoteFormat},
                             {"appNoteFolder", ob.appNoteFolder},
                             {"createBacklinks", ob.createBacklinks},
                             {"includeDataview", ob.includeDataview},
                             {"customTags", ob.customTags}};
  auto selections = nlohmann::json::object();
  for (const auto& [key, selection] : s.fieldSelections) selections[key] = selection;
  json["fieldSelections"] = selections;
  putOptional(json, "defaultExportDirectoryPath", s.defaultExportDirectoryPath);
  putOptional(json, "deliveryDestination", s.deliveryDestination);
  putOptional(json, "externalAPIDestination", s.externalAPIDestination);
  putOptional(json, "exportFilenameTemplate", s.exportFilenameTemplate);
  putOptional(json, "autoSaveExportFormat", s.autoSaveExportFormat);
  putOptional(json, "autoSaveExportSections", s.autoSaveExportSections);
  if (s.autoSaveRelativeDateRange)
    json["autoSaveRelativeDateRange"] = rawValue(*s.autoSaveRelativeDateRange);
  putOptional(json, "autoSaveFilenameTemplate", s.autoSaveFilenameTemplate);
  putOptional(json, "autoSaveFormattedExportEnabled", s.autoSaveFormattedExportEnabled);
}

void from_json(const nlohmann::json& json, ExportSettings& value) {
  ExportSettings s;
  s.timestampFormat =
      fromTable<ExportTimestampFormat>(kTimestampRaw, json.at("timestampFormat"), "ExportTimestampFormat");
  const auto& csv = json.at("csvOptions");
  s.csvOptions.delimiter = fromTable<CSVDelimiter>(kDelimiterRaw, csv.at("delimiter"), "CSVDelimiter");
  s.csvOptions.quoteStyle = fromTable<CSVQuoteStyle>(kQuoteRaw, csv.at("quoteStyle"), "CSVQuoteStyle");
  s.csvOptions.includeHeader = csv.at("includeHeader").get<bool>();
  s.csvOptions.includeMetadataComments = csv.at("includeMetadataComments").get<bool>();
  const auto& js = json.at("jsonOptions");
  s.jsonOptions.structure = fromTable<JSONStructure>(kStructureRaw, js.at("structure"), "JSONStructure");
  s.jsonOptions.prettyPrint = js.at("prettyPrint").get<bool>();
  s.jsonOptions.includeMetadata = js.at("includeMetadata").get<bool>();
  s.jsonOptions.sortKeys = js.at("sortKeys").get<bool>();
  const auto& md = json.at("markdownOptions");
  s.markdownOptions.includeTableOfContents = md.at("includeTableOfContents").get<bool>();
  s.markdownOptions.includeMetadataHeader = md.at("includeMetadataHeader").get<bool>();
  s.markdownOptions.tableStyle =
      fromTable<MarkdownTableStyle>(kTableRaw, md.at("tableStyle"), "MarkdownTableStyle");
  s.markdownOptions.headingStyle =
      fromTable<MarkdownHeadingStyle>(kHeadingRaw, md.at("headingStyle"), "MarkdownHeadingStyle");
  s.markdownOptions.includeHorizontalRules = md.at("includeHorizontalRules").get<bool>();
  s.markdownOptions.includeEmoji = md.at("includeEmoji").get<bool>();
  s.markdownOptions.linkAppsToNotes = md.at("linkAppsToNotes").get<bool>();
  const auto& ob = json.at("obsidianOptions");
  s.obsidianOptions.includeFrontmatter = ob.at("includeFrontmatter").get<bool>();
  s.obsidianOptions.frontmatterStyle =
      fromTable<FrontmatterStyle>(kFrontmatterRaw, ob.at("frontmatterStyle"), "FrontmatterStyle");
  s.obsidianOptions.includeWikiLinks = ob.at("includeWikiLinks").get<bool>();
  s.obsidianOptions.includeTags = ob.at("includeTags").get<bool>();
  s.obsidianOptions.includeAliases = ob.at("includeAliases").get<bool>();
  s.obsidianOptions.dailyNoteFormat = ob.at("dailyNoteFormat").get<std::string>();
  s.obsidianOptions.appNoteFolder = ob.at("appNoteFolder").get<std::string>();
  s.obsidianOptions.createBacklinks = ob.at("createBacklinks").get<bool>();
  s.obsidianOptions.includeDataview = ob.at("includeDataview").get<bool>();
  s.obsidianOptions.customTags = ob.at("customTags").get<std::vector<std::string>>();
  for (const auto& [key, selection] : json.at("fieldSelections").items())
    s.fieldSelections[key] = selection.get<ExportFieldSelection>();
  getOptional(json, "defaultExportDirectoryPath", s.defaultExportDirectoryPath);
  getOptional(json, "deliveryDestination", s.deliveryDestination);
  getOptional(json, "externalAPIDestination", s.externalAPIDestination);
  getOptional(json, "exportFilenameTemplate", s.exportFilenameTemplate);
  getOptional(json, "autoSaveExportFormat", s.autoSaveExportFormat);
  getOptional(json, "autoSaveExportSections", s.autoSaveExportSections);
  if (json.contains("autoSaveRelativeDateRange"))
    s.autoSaveRelativeDateRange = fromTable<RelativeDateRange>(
        kRangeRaw, json.at("autoSaveRelativeDateRange"), "RelativeDateRange");
  getOptional(json, "autoSaveFilenameTemplate", s.autoSaveFilenameTemplate);
  getOptional(json, "autoSaveFormattedExportEnabled", s.autoSaveFormattedExportEnabled);
  value = std::move(s);
}

namespace {

// Nothing stored: nullopt. Stored but undecodable: the error text.
std::optional<ExportSettings> decodeStored(const Bytes& bytes, std::string& error) {
  try {
    return nlohmann::json::parse(bytes.begin(), bytes.end()).get<ExportSettings>();
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

}  // namespace

ExportSettings ExportSettings::load(PreferencesStore& preferences) {
  const auto bytes = preferences.dataValue(kPreferencesKey);
  if (!bytes) return {};
  std::string error;
  if (auto settings = decodeStored(*bytes, error)) return *settings;
  if (!g_reportedUndecodable.exchange(true))
    logLine("ExportSettings", "Stored export settings could not be read; using defaults: " + error,
            LogLevel::Warning);
  return {};
}

bool ExportSettings::save(PreferencesStore& preferences, std::string* error) const {
  const auto fail = [error](const std::string& reason) {
    if (error) *error = reason;
    return false;
  };
  std::string encoded;
  try {
    encoded = nlohmann::json(*this).dump();
  } catch (const std::exception& e) {
    logLine("ExportSettings", std::string("Failed to encode export settings: ") + e.what(),
            LogLevel::Error);
    return fail(e.what());
  }
  // Keep a document we could not read, so a later fix can still recover it.
  if (const auto old = preferences.dataValue(kPreferencesKey)) {
    std::string decodeError;
    if (!decodeStored(*old, decodeError))
      preferences.setData(std::string(kPreferencesKey) + ".corrupt", *old);
  }
  try {
    const PreferencesWrite write = preferences.setData(kPreferencesKey, Bytes(encoded.begin(), encoded.end()));
    if (!write.ok()) return fail(write.error);
  } catch (const std::exception& e) {
    logLine("ExportSettings", std::string("Failed to save export settings: ") + e.what(),
            LogLevel::Error);
    return fail(e.what());
  }
  return true;
}

std::string ExportSettings::sanitizedFilename(const std::optional<std::string>& text,
                                              const std::string& fallback) {
  auto isSpace = [](UChar32 c) { return u_isUWhiteSpace(c) || c == 0x85 || c == 0x2028 || c == 0x2029; };
  auto trim = [](const icu::UnicodeString& in, auto predicate) {
    int32_t begin = 0;
    int32_t end = in.length();
    while (begin < end && predicate(in.char32At(begin))) begin = in.moveIndex32(begin, 1);
    while (end > begin) {
      const int32_t previous = in.moveIndex32(end, -1);
      if (!predicate(in.char32At(previous))) break;
      end = previous;
    }
    return icu::UnicodeString(in, begin, end - begin);
  };
  icu::UnicodeString value = trim(icu::UnicodeString::fromUTF8(text.value_or("")), isSpace);
  if (value.isEmpty()) value = icu::UnicodeString::fromUTF8(fallback);
  icu::UnicodeString replaced;
  for (int32_t i = 0; i < value.length(); i = value.moveIndex32(i, 1)) {
    const UChar32 c = value.char32At(i);
    const int8_t type = u_charType(c);
    if (c == '/' || c == '\\' || c == ':' || type == U_CONTROL_CHAR || type == U_FORMAT_CHAR)
      replaced.append(static_cast<UChar32>('-'));
    else
      replaced.append(c);
  }
  replaced = trim(replaced, [&](UChar32 c) { return isSpace(c) || c == '.'; });
  if (replaced.isEmpty()) return fallback;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  if (U_SUCCESS(status)) {
    characters->setText(replaced);
    int32_t count = 0;
    for (int32_t boundary = characters->next(); boundary != icu::BreakIterator::DONE;
         boundary = characters->next()) {
      if (++count == 120) {
        replaced.truncate(boundary);
        break;
      }
    }
  }
  std::string out;
  replaced.toUTF8String(out);
  return out;
}

std::string ExportSettings::timestampedFilename(const std::string& base, ExportDate date,
                                                bool includeTimestamp) {
  if (!includeTimestamp) return base;
  return base + "-" + icuFormat("yyyyMMdd-HHmmss", date);
}

// --- progress -------------------------------------------------------------

void ExportProgress::reset() {
  setCurrentRow(0);
  setTotalRows(0);
  setCancelled(false);
  setComplete(false);
}

void ExportProgress::markComplete() {
  setComplete(true);
  setCurrentRow(m_totalRows);
}

double ExportProgress::fraction() const {
  return m_totalRows < 1 ? 0.0 : static_cast<double>(m_currentRow) / m_totalRows;
}

std::string groupedNumber(long long value) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> formatter(icu::NumberFormat::createInstance(status));
  if (U_FAILURE(status) || !formatter) return std::to_string(value);
  icu::UnicodeString out;
  formatter->format(static_cast<int64_t>(value), out);
  std::string text;
  out.toUTF8String(text);
  return text.empty() ? std::to_string(value) : text;
}

std::string ExportProgress::statusText() const {
  if (m_isComplete) return "Export complete";
  if (m_isCancelled) return "Export cancelled";
  if (m_totalRows == 0) return "Preparing...";
  return "Exporting " + groupedNumber(m_currentRow) + " of " + groupedNumber(m_totalRows) + "...";
}

}  // namespace kelvra

#pragma once
// Creating a database from the scripts in data/schema, and the demo data.
#include "fb/fb_connection.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kv::data {

// The folder of the schema scripts: $KV_SCHEMA_DIR, else share/korvest/schema beside the
// installed program, else the source tree the program was built from.
QString schemaDir();
// The report templates shipped with the program: $KV_REPORTS_DIR, else
// share/korvest/reports beside the installed program, else the source tree's reports/.
QString reportsDir();
// Copies the shipped templates into <localDataPath>/reports where they are missing
// (a template the user changed is kept). Returns how many were copied.
int installReports(const QString &localDataPath);
// create/*.sql in name order.
QStringList creationScripts();

using ProgressLog = std::function<void(const QString &)>;

// Creates the database of p and runs the creation scripts on it. Throws fb::Error naming
// the script, the line and the statement at the first failure.
void createDatabase(const fb::ConnectParams &p, const ProgressLog &log = {});
// Runs one script file on an open attachment; throws at the first failing statement.
void runScriptFile(fb::Attachment &att, const QString &path, const ProgressLog &log = {});
// The shipped list of days off (data/schema/non_working_days.txt).
QString nonWorkingDaysFile();
// Adds the days of a list file (lines "yyyy-mm-dd note"; '#' starts a comment) that
// NON_WORKING_DAYS does not hold yet; a day already there keeps its note. Returns how
// many were added. Run after the creation scripts and after the calendar upgrade.
int loadNonWorkingDays(fb::Attachment &att, const QString &path = nonWorkingDaysFile());
// seed/starting_books.sql: the reference books a new organisation's database starts with
// (each filled only while empty).
QString startingBooksScript();
// Loads the starting books and the demo generator and fills the database with
// `documents` documents.
void fillDemoData(fb::Attachment &att, int documents, int seed = 1, const ProgressLog &log = {});

} // namespace kv::data

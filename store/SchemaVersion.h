#pragma once

#include "store/ConnectionSettings.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class DatabaseConnection;

// The version of the tables, recorded in the database (SQLite: its user_version; PostgreSQL:
// the one-row table SchemaVersion of the tables' owner, readable by every login), and the
// ordered steps that bring an older database up to the program's. Version 1 is the schema
// of the first program that kept versions: a database that records none but holds the
// program's tables is of version 1. A new database is made at the latest version, so the
// tables (Schema::tables) always describe the database after the last step.
namespace SchemaVersion {

struct Step {
    int version;          // what the database is at after the step: the one before it, plus one
    QStringList sqlite;   // the statements on each backend, run in one transaction
    QStringList postgres; // with the new version recorded
};

// The program's steps, in order.
const std::vector<Step>& steps();
// The version the steps lead to.
int latest(const std::vector<Step>& steps);

// What a database holds, before anything is created in it.
struct Found {
    std::optional<int> version; // nothing: none of the program's tables yet
    bool foreign = false;       // tables, none of them the program's
};
// Nothing when the database could not be read, with the reason in error.
std::optional<Found> find(DatabaseConnection& connection, QString* error);

// Records the version of a database whose tables are those of that version.
std::optional<QString> record(DatabaseConnection& connection, int version);

// Who may run the steps: the embedded database's own program, after taking a backup;
// on a shared server only its owner's tool, while the clients refuse to write.
enum class Upgrader { Program, Administrator, Nobody };

struct Outcome {
    std::optional<QString> refusal; // why the program must not go on, in the operator's words
    int from = 0;                   // the version found, when steps ran
    int to = 0;                     // the version reached, when steps ran
};

// Brings a database of an older version, already found, to the latest version of steps,
// each step a transaction of its own; backUp runs before the first step and stops the
// upgrade by answering why. A database newer than the steps, one that is not the program's,
// an older one that the upgrader may not change, and a failed step are refused, the
// database as it was before that step.
Outcome upgrade(DatabaseConnection& connection, const Found& found, const std::vector<Step>& steps, Upgrader upgrader,
                const std::function<std::optional<QString>()>& backUp);

} // namespace SchemaVersion

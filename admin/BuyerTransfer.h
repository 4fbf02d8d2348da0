#pragma once

#include <QString>

class DatabaseConnection;
class QTextStream;

// "import-buyers ACCOUNT FILE": stores the buyers of a .xlsx or .csv file in an account's
// pool by the rules of "录入", in batches; prints how many were stored, were duplicates
// and were refused, then each row not stored (and each row cut) with its number and why.
// kDone when the file was read, whatever rows were refused; kFailed when the file or the
// database failed (whole batches stay stored, and the count says how many); kRefused for
// an account that does not exist.
int importBuyers(DatabaseConnection& connection, const QString& account, const QString& file, const QString& sheet,
                 QTextStream& out);

// "export-buyers ACCOUNT FILE": writes the account's whole pool to a .xlsx or .csv file
// under the import's headers, so that the file imports again unchanged.
int exportBuyers(DatabaseConnection& connection, const QString& account, const QString& file, QTextStream& out);

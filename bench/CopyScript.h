#pragma once

#include <QString>

// The rows LoadAll reads for an account, as the COPY statements of one psql script: what
// the PostgreSQL benchmarks measure the program's load against.
QString copyScript(qint32 sortId);

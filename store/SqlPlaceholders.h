#pragma once

#include <QString>
#include <functional>

// The store's statements mark their values with question marks, outside quoted literals
// and names. Rewrites each mark as replacement gives it, by its position among the marks.
QString rewritePlaceholders(const QString& sql, const std::function<QString(qsizetype position)>& replacement);

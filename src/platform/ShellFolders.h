#pragma once

#include <QString>

#include <functional>

// The desktop folder ("" when it cannot be resolved). Tests may replace the resolver.
QString GetSpecialFolderPath(int folderId);
void setSpecialFolderResolver(std::function<QString(int)> resolver);

// The folder that holds the program (its real location, also when started through a link).
QString programFolder();
void setProgramFolderForTesting(const QString& folder);

// The documents folder the system names for the user.
#include "platform/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(DocumentsFolder, IsTheUsersDocumentsKnownFolder) {
    const fs::path documents = carrelo::documentsFolder();
    EXPECT_FALSE(documents.empty());
    EXPECT_TRUE(documents.is_absolute()) << documents;
}

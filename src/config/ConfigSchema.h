#pragma once

#include <string>
#include <vector>

// The schema of the configuration database: what a new file starts with, and the numbered
// steps that bring any earlier file up to date. Steps are only ever appended; a file records
// the last step it completed, so an interrupted upgrade resumes where it stopped.
namespace orv::config::schema {

constexpr const char* kInitialVersion = "1.0.0.0";

// CREATE DATABASE statement for a new file (the path and password quoted safely).
std::string CreateDatabaseStatement(const std::string& path, const std::string& password);

// Domains, version table and its row, each executed and committed on its own.
const std::vector<std::string>& CreationStatements();

enum class TStepKind {
    sskStatement,        // run `statement` through the script executor
    sskEncryptPasswords, // seal every plain LOGIN_PASSWORD value
};

struct TSchemaStep {
    int number;
    TStepKind kind;
    std::string statement;
};

// A block runs its steps and then writes its version.
struct TSchemaBlock {
    std::vector<TSchemaStep> steps;
    std::string version;
};

const std::vector<TSchemaBlock>& UpgradeBlocks();

// Number of the last step of the newest schema.
int LastStep();

} // namespace orv::config::schema

#pragma once

#include "TTempDir.h"
#include "config/TApplicationData.h"
#include "firebird/TFbAttachment.h"
#include "firebird/TFbStatement.h"
#include "firebird/TFbTransaction.h"

#include <gtest/gtest.h>
#include <memory>

namespace orv::config::test {

// A configuration database in a temporary folder, opened the way the program opens it.
class ConfigDbFixture : public ::testing::Test {
protected:
    TApplicationDataOptions Options(const std::string& version = "1.0.2007.29") const {
        TApplicationDataOptions o;
        o.databasePath = dir.File("orvalon.dat");
        o.programVersion = version;
        o.password = "quillfern";
        o.keyFile = dir.File("password.key");
        return o;
    }

    TApplicationData& Start(const std::string& version = "1.0.2007.29") {
        data.reset();
        data = std::make_unique<TApplicationData>(Options(version));
        data->DataModuleCreate();
        return *data;
    }

    // Runs SQL on a connection of its own and returns the first column of the first row as
    // text ("<null>" for NULL, "<none>" when there is no row).
    std::string Scalar(const std::string& sql) const {
        fb::TFbConnectParams params;
        params.database = dir.File("orvalon.dat");
        fb::TFbAttachment att = fb::TFbAttachment::Attach(params);
        fb::TFbTransaction tr(att);
        fb::TFbStatement st(tr, sql);
        fb::TFbResultSet rs = st.Open();
        if (!rs.Next())
            return "<none>";
        return rs.IsNull(0) ? "<null>" : rs.Text(0);
    }

    void Exec(const std::string& sql) const {
        fb::TFbConnectParams params;
        params.database = dir.File("orvalon.dat");
        fb::TFbAttachment att = fb::TFbAttachment::Attach(params);
        fb::TFbTransaction tr(att);
        fb::TFbStatement(tr, sql).Execute();
        tr.Commit();
    }

    orv::test::TTempDir dir{"orvalon-config"};
    std::unique_ptr<TApplicationData> data;
};

} // namespace orv::config::test

#pragma once

#include "pivot/TPivotResult.h"

#include <memory>
#include <vector>

namespace orv::pivot {

class TPivotProgress;

// Lays out an aggregated cube for a definition: orders the groups, applies top values,
// "Others", expansion and totals, and prepares the accumulators of "Others" groups. Reads no
// rows; its cost depends on the number of groups only.
class TPivotLayoutBuilder {
public:
    // `domains` is indexed by source column; `columnIndex` gives each field's column (by
    // definition field order). The cube's slots must be the visible data fields in order.
    static std::shared_ptr<const TPivotResult>
    Build(const TPivotDefinition& definition, std::shared_ptr<const TPivotCube> cube,
          const std::vector<std::shared_ptr<const TPivotDomain>>& domains,
          const std::vector<int>& columnIndex, const TPivotNumberSymbols& symbols);

private:
    struct TAxisContext;
    static void BuildAxis(TPivotResult& result, TPivotAxis& axis, TAxisContext& context);
    static void ComputeOthers(TPivotResult& result);
};

} // namespace orv::pivot

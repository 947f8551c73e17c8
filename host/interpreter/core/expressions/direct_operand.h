// Most operands are a literal number or a variable that holds a number. A node reads those itself, without a call.
#pragma once

#include "host/interpreter/core/expressions/expression.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {

// An array's index also reads a variable plus or minus a whole number itself. An operator's operands do not: the
// extra test would cost the other expressions more than it saves.
template <bool kReadsShifted>
class BasicDirectOperand {
public:
    BasicDirectOperand() = default;
    explicit BasicDirectOperand(const Expression& node)
        : constant_(node.Constant()), variable_(node.ScalarVariable()), shifted_(node.Shifted())
    {
    }

    // What `node`, the one this was made of, gives.
    Operand Evaluate(const Expression& node, std::u16string& text) const
    {
        if (constant_)
            return *constant_;
        if (variable_) {
            if (const Variable* variable = FindVariable(*variable_); variable && !variable->value.IsString()) {
                return variable->value.IsInteger() ? Operand::Integer(variable->value.integer)
                                                   : Operand::Float(variable->value.number);
            }
        } else if (kReadsShifted && shifted_) {
            if (const Variable* variable = FindVariable(*shifted_->variable); variable && !variable->value.IsString())
                return shifted_->Apply(variable->value);
        }
        return node.Evaluate(text);
    }

private:
    const Operand* constant_ = nullptr;
    const Symbol* variable_ = nullptr;
    const ShiftedScalar* shifted_ = nullptr;
};

using DirectOperand = BasicDirectOperand<false>;
using IndexOperand = BasicDirectOperand<true>;

} // namespace host

// Most operands are a literal number or a variable that holds a number. A node reads those itself, without a call.
#pragma once

#include "host/interpreter/core/expressions/expression.h"
#include "host/interpreter/core/variables/scopes.h"

namespace host {

class DirectOperand {
public:
    DirectOperand() = default;
    explicit DirectOperand(const Expression& node) : constant_(node.Constant()), variable_(node.ScalarVariable()) {}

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
        }
        return node.Evaluate(text);
    }

private:
    const Operand* constant_ = nullptr;
    const Symbol* variable_ = nullptr;
};

} // namespace host

// The 54 rows of the formula grammar: each two-operand level is right-recursive, so operators
// of one level group from the right.
#include "panels/model/ExprGrammar.h"

#include "panels/model/ExprError.h"
#include "panels/model/ExprToken.h"

const ExprGrammarRow kExprGrammar[kExprGrammarRows] = {
    {268, kTokIdentifier, 296, kTokIdentifier, 0},  // primary: identifier
    {268, kTokNumber, 296, kTokNumber, 0},          // primary: number
    {268, '(', 269, 0, kExprErrClosingParenthesis}, // ( expression )
    {269, 292, 270, 0, 0},
    {270, ')', 296, 0, 0},
    {271, '-', 271, kTokNegate, kExprErrUnaryOperand}, // unary operators
    {271, '!', 271, '!', kExprErrUnaryOperand},
    {271, '~', 271, '~', kExprErrUnaryOperand},
    {271, 268, 296, 0, 0},
    {272, 271, 273, 0, 0},  // multiplicative
    {273, '*', 272, '*', kExprErrOperatorOperand},
    {273, '/', 272, '/', kExprErrOperatorOperand},
    {273, '%', 272, '%', kExprErrOperatorOperand},
    {273, 0, 296, 0, 0},
    {274, 272, 275, 0, 0},  // additive
    {275, '+', 274, '+', kExprErrOperatorOperand},
    {275, '-', 274, '-', kExprErrOperatorOperand},
    {275, 0, 296, 0, 0},
    {276, 274, 277, 0, 0},  // shift
    {277, kTokShiftLeft, 276, kTokShiftLeft, kExprErrOperatorOperand},
    {277, kTokShiftRight, 276, kTokShiftRight, kExprErrOperatorOperand},
    {277, 0, 296, 0, 0},
    {278, 276, 279, 0, 0},  // relational
    {279, '>', 278, '>', kExprErrComparisonOperand},
    {279, '<', 278, '<', kExprErrComparisonOperand},
    {279, kTokLessEqual, 278, kTokLessEqual, kExprErrComparisonOperand},
    {279, kTokGreaterEqual, 278, kTokGreaterEqual, kExprErrComparisonOperand},
    {279, 0, 296, 0, 0},
    {280, 278, 281, 0, 0},  // equality
    {281, kTokEqual, 280, kTokEqual, kExprErrComparisonOperand},
    {281, kTokNotEqual, 280, kTokNotEqual, kExprErrComparisonOperand},
    {281, 0, 296, 0, 0},
    {282, 280, 283, 0, 0},  // bitwise and
    {283, '&', 282, '&', kExprErrOperatorOperand},
    {283, 0, 296, 0, 0},
    {284, 282, 285, 0, 0},  // bitwise exclusive or
    {285, '^', 284, '^', kExprErrOperatorOperand},
    {285, 0, 296, 0, 0},
    {286, 284, 287, 0, 0},  // bitwise or
    {287, '|', 286, '|', kExprErrOperatorOperand},
    {287, 0, 296, 0, 0},
    {288, 286, 289, 0, 0},  // logical and
    {289, kTokLogicalAnd, 288, kTokLogicalAnd, kExprErrOperatorOperand},
    {289, 0, 296, 0, 0},
    {290, 288, 291, 0, 0},  // logical or
    {291, kTokLogicalOr, 290, kTokLogicalOr, kExprErrOperatorOperand},
    {291, 0, 296, 0, 0},
    {292, 290, 293, 0, 0},  // conditional
    {293, '?', 294, '?', kExprErrMissingTrueClause},
    {293, 0, 296, 0, 0},
    {294, 292, 295, 0, 0},  // true clause
    {295, ':', 292, 0, kExprErrMissingFalseClause},  // false clause
    {267, 292, 296, 0, 0},  // start symbol of an expression
    {296, 0, 296, 0, 0},    // end of table
};

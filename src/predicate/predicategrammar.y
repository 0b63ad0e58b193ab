/*
 * Grammar of the predicate text form. Every AND and OR stands in its own brackets with
 * exactly two operands, so the grammar needs no precedence rules.
 *
 * The actions only call into predicateparser.cpp, which owns the construction logic;
 * every heap value on the stack has a destructor, so an aborted parse leaks nothing.
 * Texts are spans of the scanned text and own nothing.
 * The stack keeps the skeleton's limits (200 entries, growing to at most 10000): a text
 * nested beyond that fails with "memory exhausted". Lists are flat and take no depth.
 */

%code requires {
#include <Vorlix/private/predicateparser_p.h>

typedef void *yyscan_t;
}

%code {
#include <Vorlix/private/predicateparser_p.h>

int vorlixpredicatelex(VORLIXPREDICATESTYPE *value, yyscan_t scanner);
char *vorlixpredicateget_text(yyscan_t scanner);

// The scanner's last token is the one the parser could not take.
static void vorlixpredicateerror(
    yyscan_t scanner, Vorlix::PredicateParseContext *context, const char *message)
{
    Vorlix::PredicateParser::reportError(context, vorlixpredicateget_text(scanner), message);
}

using namespace Vorlix::PredicateParser;
}

%define api.pure full
%define api.prefix {vorlixpredicate}
%parse-param {yyscan_t scanner} {Vorlix::PredicateParseContext *context}
%lex-param {yyscan_t scanner}
%expect 0

%union {
    bool boolean;
    qlonglong integer;
    double number;
    Vorlix::PredicateText text;
    Vorlix::Predicate *predicate;
    Vorlix::PredicateValue value;
    QStringList *list;
}

%token EQUALS MASK AND OR IS
%token <boolean> BOOL
%token <integer> INTEGER
%token <number> DOUBLE
%token <text> STRING IDENTIFIER

%type <predicate> predicate
%type <value> value
%type <list> string_list string_list_items

%destructor { releasePredicate($$); } <predicate>
%destructor { releaseValue($$); } <value>
%destructor { releaseList($$); } <list>

%start input

%%

input: predicate { accept(context, $1); }
     ;

/* One rule per form, no unit rules: each costs the parser a reduction per term. */
predicate: IDENTIFIER '.' IDENTIFIER EQUALS value
           { $$ = propertyCheck(context, $1, $3, $5, Vorlix::Predicate::Equals); }
         | IDENTIFIER '.' IDENTIFIER MASK value
           { $$ = propertyCheck(context, $1, $3, $5, Vorlix::Predicate::Mask); }
         | IS IDENTIFIER { $$ = interfaceCheck($2); }
         | '[' predicate OR predicate ']' { $$ = disjunction($2, $4); }
         | '[' predicate AND predicate ']' { $$ = conjunction($2, $4); }
         ;

value: STRING { $$ = stringValue($1); }
     | BOOL { $$ = boolValue($1); }
     | INTEGER { $$ = integerValue($1); }
     | DOUBLE { $$ = doubleValue($1); }
     | string_list { $$ = listValue($1); }
     ;

/* Left-recursive, so a list of any length takes constant stack. */
string_list: '{' '}' { $$ = emptyList(); }
           | '{' string_list_items '}' { $$ = $2; }
           | '{' string_list_items ',' '}' { $$ = $2; }
           ;

string_list_items: STRING { $$ = appendToList(emptyList(), $1); }
                 | string_list_items ',' STRING { $$ = appendToList($1, $3); }
                 ;

%%

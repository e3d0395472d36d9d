/*
 * Builds SQL text by doubling the single quotes inside text values and by replacing numbered
 * placeholders with argument values in one left-to-right pass.
 */
#include "db/sqltext.h"

namespace SqlText {

QString lit(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return escaped;
}

QString fill(const QString& tmpl, std::initializer_list<QString> args)
{
    const QString* values = args.begin();
    const int count = int(args.size());
    QString out;
    out.reserve(tmpl.size() + 16 * count);
    for (int i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl.at(i);
        if (c == QLatin1Char('%') && i + 1 < tmpl.size() && tmpl.at(i + 1).isDigit()) {
            int n = tmpl.at(i + 1).digitValue();
            int len = 1;
            // A second digit is used only while the two-digit number names a given argument. With
            // three arguments, "%12" becomes the first value followed by a literal "2".
            // Placeholders that name no argument, such as "%0", are copied as written.
            if (i + 2 < tmpl.size() && tmpl.at(i + 2).isDigit() && n * 10 + tmpl.at(i + 2).digitValue() <= count) {
                n = n * 10 + tmpl.at(i + 2).digitValue();
                len = 2;
            }
            if (n >= 1 && n <= count) {
                out += values[n - 1];
                i += len;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace SqlText

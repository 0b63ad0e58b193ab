#ifndef VORLIXCTL_COLUMNLIST_H
#define VORLIXCTL_COLUMNLIST_H

namespace Vorlixctl
{
/**
 * Prints the names list -o and query -o take: the general fields, the columns of storage
 * (mountPoint, ...), the raw properties, then per interface its properties with their value
 * types and units. In JSON one object per column: name, interface, type and unit.
 */
void printColumnList(bool json, bool compact);
}

#endif

// The XML node library: the project's tree loader behind the fixed C
// interface, with neither reasons nor an observer.
#include <xmlnode/xmlnode.h>

#include "xml/tree_loader.h"

extern "C" {

XmlNode *xmlnode_load_file(const gchar *path) {
  return xml_tree_load(path);
}

void xmlnode_free(XmlNode *node) {
  xml_tree_free(node);
}

}  // extern "C"

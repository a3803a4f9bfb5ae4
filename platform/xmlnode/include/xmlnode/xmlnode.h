/* A document as a tree of elements, loaded from an XML file. */
#ifndef XMLNODE_H
#define XMLNODE_H

#include <glib.h>

G_BEGIN_DECLS

typedef struct {
  gchar *name;
  gchar *value;
} XmlAttribute;

typedef struct _XmlNode XmlNode;
struct _XmlNode {
  gchar *name;       /* local name of the element */
  gchar *body;       /* its text, or NULL */
  GList *attributes; /* XmlAttribute *, document order */
  GList *children;   /* XmlNode *, child elements only, document order */
  gchar *qualifier;  /* the element's namespace URI, or NULL */
};

XmlNode *xmlnode_load_file(const gchar *path); /* NULL when not well-formed XML */
void xmlnode_free(XmlNode *node);              /* the whole tree */

G_END_DECLS

#endif /* XMLNODE_H */

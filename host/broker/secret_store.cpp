/*
 * Reads, writes and deletes string secrets in the desktop secret service through libsecret's
 * synchronous calls, keyed by a fixed service name and the caller's account key. Every call uses
 * one schema that matches on attributes only. Every GError becomes a StoreFailure whose text says
 * whether the service could not be reached or answered with an error. A successful save also
 * removes items stored under other schemas for the same key, so the key keeps one entry.
 */
#include "broker/secret_store.hpp"

#include <libsecret/secret.h>

#include <string_view>

#include "shell/utf8.hpp"

namespace quill::vault {
namespace {

// Matched on the attributes only, so an item that another program wrote for
// the same service and account is the same entry.
const SecretSchema* schema() {
  // remove_foreign_items compares this name against each item's xdg:schema attribute. The nullptr
  // entry ends the attribute list.
  static const SecretSchema s = {"org.fernhollow.Vault",
                                 SECRET_SCHEMA_DONT_MATCH_NAME,
                                 {
                                     {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                 },
                                 0,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr,
                                 nullptr};
  return &s;
}

// Frees the error on every return path, including after failure_of has built its message from it.
struct ErrorGuard {
  GError* error = nullptr;
  ~ErrorGuard() {
    if (error) g_error_free(error);
  }
};

// Failures to reach the bus or the service itself, as opposed to a service
// that answered with an error.
bool is_unreachable(const GError* e) {
  // IO and spawn errors mean the bus or the service could not be reached or started. Any other
  // domain except D-Bus counts as a service answer.
  if (e->domain == G_IO_ERROR || e->domain == G_SPAWN_ERROR) return true;
  if (e->domain != G_DBUS_ERROR) return false;
  switch (e->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_SERVER:
    case G_DBUS_ERROR_DISCONNECTED:
    case G_DBUS_ERROR_BAD_ADDRESS:
    case G_DBUS_ERROR_NO_NETWORK:
    case G_DBUS_ERROR_FILE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      return true;
    default:
      return false;
  }
}

StoreFailure failure_of(GError* e) {
  // Strips the remote D-Bus error name from the message, so the text shown carries only the
  // service's own description.
  g_dbus_error_strip_remote_error(e);
  const std::string message = e->message ? e->message : "unknown error";
  if (is_unreachable(e)) return {"Couldn't access platform secure storage: " + message};
  return {"Platform secure storage failure: " + message};
}

// The service replaces only an item with identical attributes, and ours carry
// our schema's name; items another program wrote for the same key are removed
// once the new value is safely stored, so that the key has one entry again.
std::optional<StoreFailure> remove_foreign_items(const std::string& key) {
  ErrorGuard err;
  // SECRET_SEARCH_ALL returns every matching item, not only the first. Because the schema ignores
  // names, items written under other schemas are found as well.
  GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &err.error, "service", kServiceName,
                                             "account", key.c_str(), nullptr);
  if (err.error) return failure_of(err.error);
  std::optional<StoreFailure> failure;
  // The loop stops at the first failed deletion, but the whole list is still freed below.
  for (GList* i = items; i && !failure; i = i->next) {
    SecretItem* item = SECRET_ITEM(i->data);
    GHashTable* attributes = secret_item_get_attributes(item);
    const char* schema_name = static_cast<const char*>(g_hash_table_lookup(attributes, "xdg:schema"));
    // An item without an xdg:schema attribute counts as foreign and is deleted.
    const bool ours = schema_name && std::string_view(schema_name) == schema()->name;
    g_hash_table_unref(attributes);
    // A delete that returns false without setting an error is not treated as a failure.
    if (!ours && !secret_item_delete_sync(item, nullptr, &err.error) && err.error) failure = failure_of(err.error);
  }
  g_list_free_full(items, g_object_unref);
  return failure;
}

}  // namespace

std::variant<std::optional<std::string>, StoreFailure> store_lookup(const std::string& key) {
  ErrorGuard err;
  // The binary lookup yields bytes with an explicit length, so the value is copied whole, embedded
  // NULs included, before the UTF-8 check.
  SecretValue* value = secret_password_lookup_binary_sync(schema(), nullptr, &err.error, "service", kServiceName,
                                                          "account", key.c_str(), nullptr);
  if (err.error) {
    if (value) secret_value_unref(value);
    return failure_of(err.error);
  }
  // No error and no value means the key has no entry, which is an empty optional rather than a
  // failure.
  if (!value) return std::optional<std::string>{};
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::string text(bytes ? bytes : "", bytes ? length : 0);
  secret_value_unref(value);
  // A value that is not valid UTF-8 is refused whole rather than repaired.
  if (!utf8::is_valid(text)) return StoreFailure{"Data is not UTF-8 encoded"};
  return std::optional<std::string>{std::move(text)};
}

std::optional<StoreFailure> store_save(const std::string& key, const std::string& value) {
  ErrorGuard err;
  // The value is passed with its size, so an embedded NUL does not cut it short.
  SecretValue* secret = secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain");
  // For the key "token", the label is "token." followed by the service name.
  const std::string label = key + "." + kServiceName;
  secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret, nullptr, &err.error,
                                    "service", kServiceName, "account", key.c_str(), nullptr);
  secret_value_unref(secret);
  if (err.error) {
    // A missing object gets its own message instead of the generic storage failure text.
    if (err.error->domain == SECRET_ERROR && err.error->code == SECRET_ERROR_NO_SUCH_OBJECT)
      return StoreFailure{"No matching entry found in secure storage"};
    return failure_of(err.error);
  }
  // Foreign items are removed only after the store succeeded, so a failed save never deletes
  // anything. A cleanup failure is still reported even though the new value was stored.
  return remove_foreign_items(key);
}

std::optional<StoreFailure> store_clear(const std::string& key) {
  ErrorGuard err;
  // The return value is ignored, so clearing a key with no entry also succeeds. Because the schema
  // ignores names, items other programs stored for the key are cleared too.
  secret_password_clear_sync(schema(), nullptr, &err.error, "service", kServiceName, "account", key.c_str(), nullptr);
  if (err.error) return failure_of(err.error);
  return std::nullopt;
}

}  // namespace quill::vault

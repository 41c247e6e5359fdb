/*
 * Gives the client interface's virtual destructor its single out-of-line definition.
 */
#include "Classes/QBFilePlayer/QBThreadClient.h"

QBThreadClient::~QBThreadClient() = default;

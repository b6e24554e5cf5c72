#pragma once

#include "account_procedures.h"
#include "core/backend/backend_client.h"
#include "core/backend/backend_test_fixture.h"

#include <memory>

namespace orsel::test {

// A started test backend that plays the account contract, and one client on it.
struct AccountBackend {
    AccountBackend() : contract(fixture.backend), client(fixture.makeClient()) {}

    BackendTestFixture fixture;
    AccountContract contract;
    std::unique_ptr<BackendClient> client;
};

}  // namespace orsel::test

# qelm composes with dask: map_blocks over a chunked array on a local
# distributed cluster (worker processes, which import qelm themselves) gives
# the bits of one call on the whole array.
import numpy as np
import pytest

import qelm

da = pytest.importorskip("dask.array", reason="dask is not installed (Debian: python3-dask)")
distributed = pytest.importorskip(
    "distributed", reason="dask.distributed is not installed (Debian: python3-distributed)"
)


@pytest.fixture(scope="module")
def client():
    with distributed.LocalCluster(
        n_workers=2, threads_per_worker=2, processes=True, dashboard_address=None
    ) as cluster, distributed.Client(cluster) as c:
        yield c


# Both families over -30 <= z <= 30: every region, both rays included.  The
# even rays' series stop for all elements of a ray at once, so an element's
# last bit could in principle depend on which other elements share its call;
# for these points and chunks none does, and the comparison is bitwise.
@pytest.mark.parametrize("v1, v2, dtype", [(10, 10, np.complex128), (21, 10, np.float64)])
def test_map_blocks_on_a_cluster_gives_the_bits_of_one_call(client, v1, v2, dtype, same):
    n = 3_000_000
    z = da.linspace(-30.0, 30.0, n, chunks=n // 4)
    # A block with no z > 1 gives float64: cast so that every block has the
    # declared dtype.
    w = z.map_blocks(lambda b: qelm.qelm(v1, v2, b).astype(dtype, copy=False), dtype=dtype)
    assert w.numblocks == (4,)
    got = client.compute(w).result()
    whole = qelm.qelm(v1, v2, z.compute())
    assert got.dtype == whole.dtype == dtype
    assert same(got.real, whole.real) and same(got.imag, whole.imag)

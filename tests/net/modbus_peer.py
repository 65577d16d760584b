#!/usr/bin/python3
# An independent Modbus server for the network transports' tests: pymodbus's TCP server on 127.0.0.1 at
# a free port, with MBAP (argument "socket") or RTU frames (argument "rtu"). Station 7 holds channel
# temperatures 21.5 to 28.5 degrees at 0x0028 (channel 3 failed: -2048) and 31.0 at 0x0005. Prints the
# port, then serves until killed.
import asyncio
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server.async_io import ModbusTcpServer
from pymodbus.transaction import ModbusRtuFramer, ModbusSocketFramer

TEMPERATURES = [215, 225, 0x10000 - 2048, 245, 255, 265, 275, 285]


async def main():
    registers = [0] * 0x300
    registers[0x28:0x30] = TEMPERATURES
    registers[0x05] = 310
    store = ModbusSlaveContext(hr=ModbusSequentialDataBlock(0, registers), zero_mode=True)
    context = ModbusServerContext(slaves={7: store}, single=False)
    framer = ModbusRtuFramer if sys.argv[1] == "rtu" else ModbusSocketFramer
    server = ModbusTcpServer(context, framer=framer, address=("127.0.0.1", 0), defer_start=False)
    serving = asyncio.create_task(server.serve_forever())
    await server.serving
    print(server.server.sockets[0].getsockname()[1], flush=True)
    await serving


asyncio.run(main())

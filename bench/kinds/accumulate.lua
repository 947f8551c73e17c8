local sum, squares, count, line = 0.0, 0.0, 0, ""
local function tally(x, total, sq, n)
  return total + x, sq + x * x, n + 1
end
local function mark(k, s)
  if k == 0 then return s .. "." else return s .. string.char(96 + k) end
end
for i = 1, 200000 do
  sum, squares, count = tally(0.5 * (i % 17), sum, squares, count)
  if (i & 127) == 0 then line = "" end
  line = mark(i & 7, line)
end
print("result " .. (math.floor(sum) % 100003 + math.floor(squares) % 1000 + count + #line))

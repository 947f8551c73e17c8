local a, b
function a(n)
  if n < 2 then return 1 else return (a(n - 1) + b(n - 2)) % 100003 end
end
function b(n)
  if n < 2 then return 2 else return (a(n - 1) + b(n - 2)) % 100003 end
end
print("result " .. a(32))
